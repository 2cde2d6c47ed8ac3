/*
 * Init stores the sign apart and precomputes a rate from the magnitude and step count. Value then
 * applies the curve to frame t and restores the sign.
 */
#include "utility/IncrementCalculator.h"

#include <cmath>

namespace Utility {

void IncrementCalculator::Init(int curve, float total, int steps)
{
    negative_ = total < 0.0f;
    magnitude_ = std::fabs(total);
    curve_ = curve;
    steps_ = steps;
    const float s = static_cast<float>(steps);
    switch (curve) {
    case Linear: rate_ = magnitude_ / s; break;
    case EaseIn: rate_ = magnitude_ / (s * s); break;
    // The negative rate makes ease-out magnitude − (magnitude/s²)(t−s)². With total 10 and 5
    // steps, t=1 gives 10 − 0.4·16 = 3.6, and t=5 gives 10.
    case EaseOut: rate_ = -magnitude_ / (s * s); break;
    default: rate_ = 0.0f; break;
    }
}

float IncrementCalculator::Value(int t) const
{
    // Frame 0 and earlier always give 0, whatever the curve.
    if (t <= 0) return 0.0f;
    const float ft = static_cast<float>(t);
    float v = 0.0f;
    switch (curve_) {
    case Linear: v = rate_ * ft; break;
    case EaseIn: v = rate_ * (ft * ft); break;
    case EaseOut: {
        const float d = ft - static_cast<float>(steps_);
        const float squared = d * d;
        v = rate_ * squared + magnitude_;
        break;
    }
    default: v = 0.0f; break;
    }
    return negative_ ? -v : v;
}

}  // namespace Utility
