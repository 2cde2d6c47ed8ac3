/*
 * The two base classes carry all the behaviour, and their subclasses only supply data.
 * HitEffectBase subclasses give an animation name and a cell size. SwordEffectBase subclasses give
 * a row table and may change the shown alpha or the placement. BloodEffect runs on its own frame
 * counter and finishes after LastFrame.
 */
#pragma once

// Blows, sword strokes and blood over the stage.

#include <string_view>
#include <vector>

#include "effects/EffectSupport.h"

namespace Drawing {
class TextureBoard;
}
namespace Objects {
class StopMotionAnimation;
}

namespace Effects {

// A frame animation played once, centred at the anchor x of the position's layer and y 256,
// drawn at twice its size.
class HitEffectBase : public Effect {
public:
    // Done is 3 here, as in SwordEffectBase and SmokeEffect.
    enum { Playing = 0, Done = 3 };
    ~HitEffectBase() override { HitEffectBase::Finalize(); }
    void Initialize() override;
    void Update() override;
    void Draw() override;
    bool IsFinished() override;
    void Finalize() override;
    int GetLayer() override { return 16; }

    struct Hit {
        Objects::StopMotionAnimation* animation = nullptr;
        float opacity = 0.0f;
        int state = Playing;
    };
    std::vector<Hit> animations;

protected:
    // This name is passed to StopMotionAnimation::Load.
    virtual std::string_view AnimationName() const = 0;
    // This is the cell's side in pixels before doubling; half of it centres the board.
    virtual int CellSize() const = 0;
};

class AttackEffect : public HitEffectBase {
protected:
    std::string_view AnimationName() const override { return "attack_w"; }
    int CellSize() const override { return 128; }
};

class CutEffect : public HitEffectBase {
protected:
    std::string_view AnimationName() const override { return "cut"; }
    int CellSize() const override { return 256; }
};

struct SwordRow {
    std::string_view picture;
    int x;
    int y;
    int delay;
    int life;
    float scale;
};

struct SwordSprite {
    Drawing::TextureBoard* board = nullptr;
    float scale = 1.0f;
    float targetScale = 1.0f;
    int delay = 0;
    int life = 0;
    // This default is Waiting, so a sprite starts by counting its delay down.
    int state = 2;  // SwordEffectBase's Waiting
};

// Timed additive pictures from a fixed table.
class SwordEffectBase : public BoardListEffect<SwordSprite> {
public:
    enum { Showing = 0, Done = 3, Waiting = 2 };

    void Initialize() override;
    void Update() override;
    bool IsFinished() override;
    int GetLayer() override { return 16; }

protected:
    virtual const std::vector<SwordRow>& Table() const = 0;
    // This alpha is applied when a sprite's delay runs out.
    virtual int ShownAlpha() const { return 128; }
    // Where row i stands.
    virtual void Place(const SwordRow& row, int& x, int& y) const
    {
        x = row.x;
        y = row.y;
    }
};

class SwordEffect : public SwordEffectBase {
protected:
    const std::vector<SwordRow>& Table() const override;
};

class SwordAttackEffect : public SwordEffectBase {
protected:
    const std::vector<SwordRow>& Table() const override;
    int ShownAlpha() const override { return 100; }
};

class SwordCutEffect : public SwordEffectBase {
protected:
    const std::vector<SwordRow>& Table() const override;
    void Place(const SwordRow& row, int& x, int& y) const override;
};

class BloodEffect : public Effect {
public:
    // Update sets finished once the counter reaches this value.
    static constexpr int LastFrame = 131;
    ~BloodEffect() override { BloodEffect::Finalize(); }
    void Initialize() override;
    void Update() override;
    void Draw() override;
    bool IsFinished() override { return finished != 0; }
    void Finalize() override;
    int GetLayer() override { return 16; }

    // The first picture's alpha at frame counter c; -1 leaves it unchanged.
    static int FirstBoardAlpha(int counter);

    // The first picture is drawn from counter 4 on, the second for counters 0–3.
    Drawing::TextureBoard* first = nullptr;
    Drawing::TextureBoard* second = nullptr;
    int counter = 0;
    int finished = 0;
};

}  // namespace Effects
