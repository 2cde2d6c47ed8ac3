#pragma once

namespace Utility {

// Amount moved after t frames of a movement of `total` over `steps` frames, on a linear (0),
// ease-in (1) or ease-out (2) curve; other curves are flat. Values past the last frame follow
// the same formulas: callers stop asking at their own end frame.
class IncrementCalculator {
public:
    enum Curve { Linear = 0, EaseIn = 1, EaseOut = 2 };

    virtual ~IncrementCalculator() = default;

    void Init(int curve, float total, int steps);
    float Value(int t) const;

private:
    int curve_ = 0;
    bool negative_ = false;
    float magnitude_ = 0.0f;
    int steps_ = 0;
    float rate_ = 0.0f;
};

}  // namespace Utility
