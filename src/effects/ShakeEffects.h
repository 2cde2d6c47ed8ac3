#pragma once

// Shakes: a display object's position moves back and forth by a decaying number of pixels for a
// fixed number of frames and is then put back where it stood (as whole pixels).

#include <vector>

#include "effects/Effect.h"

namespace Effects {

// The offset of the shake's n-th update (from 0): 10 - n/3 pixels, to the left on even frames.
int ShakeOffset(int frame);

// The objects a shake may move, and where it recorded them.
class ShakeBase : public Effect {
public:
    void Finalize() override;
    int GetLayer() override { return 0; }

    int recordedX = 0;
    int recordedY = 0;
    double currentOffset = 0.0;
    int frameCount = 0;
    int finished = 0;

protected:
    bool Present(const Objects::Object* object) const;
    void Restore(Objects::Object* object);
    // Records where the target rests: where a shake already holding it rests it, else where it
    // stands, as whole pixels.
    void RecordRest(const Objects::Object* target);
    // The target, when it still stands on the stage, at its recorded place.
    void CollectTarget(Objects::Object* object, std::vector<Displaced>& out) const;
};

class ShakeEffect : public ShakeBase {
public:
    static constexpr int Frames = 30;
    void Initialize() override;
    void Update() override;
    bool IsFinished() override;
    void Finalize() override;
    void CollectDisplaced(std::vector<Displaced>& out) const override { CollectTarget(target, out); }

    Objects::Object* target = nullptr;
};

class OnceShakeEffect : public ShakeBase {
public:
    static constexpr int Frames = 3;
    void Initialize() override;
    void Update() override;
    bool IsFinished() override;
    void Finalize() override;
    void CollectDisplaced(std::vector<Displaced>& out) const override
    {
        CollectTarget(characterTarget, out);
        CollectTarget(boardTarget, out);
    }

    Objects::Object* characterTarget = nullptr;
    Objects::Object* boardTarget = nullptr;

protected:
    virtual bool Vertical() const { return false; }
};

class OnceShakeVirticalEffect : public OnceShakeEffect {
protected:
    bool Vertical() const override { return true; }
};

class AllShakeEffect : public Effect {
public:
    ~AllShakeEffect() override { AllShakeEffect::Finalize(); }
    void Initialize() override;
    void Update() override;
    bool IsFinished() override { return children.empty(); }
    void Finalize() override;
    int GetLayer() override { return 0; }
    void CollectDisplaced(std::vector<Displaced>& out) const override
    {
        for (const ShakeEffect* child : children) child->CollectDisplaced(out);
    }

    std::vector<ShakeEffect*> children;
};

}  // namespace Effects
