#pragma once

// Effects of the two touch mini-games and of moments of the story: the marker of a touch area,
// the sparkles at a click, the grooming click picture, the affection rise and the recollection
// frame.

#include <list>
#include <memory>

#include "effects/Effect.h"

namespace Drawing {
class TextureBoard;
}
namespace Objects {
class Animation;
}

namespace Effects {

class SkinshipStartEffect : public Effect {
public:
    enum Phase { Showing = 0, Closing = 1 };

    ~SkinshipStartEffect() override { SkinshipStartEffect::Finalize(); }
    void Initialize() override;
    void Update() override;
    void Draw() override;
    bool IsFinished() override { return finished != 0; }
    void Finalize() override;
    int GetLayer() override { return 16; }

    int phase = Showing;
    Drawing::TextureBoard* ring = nullptr;
    Drawing::TextureBoard* blink = nullptr;
    int finished = 0;
    float blinkAlpha = 255.0f;
    float blinkStep = 10.0f;
    int ringWait = 20;
    float ringScale = 1.0f;

private:
    bool BlinkStep();
    bool RingStep();
    void PlaceBoards();
};

// One sparkle of the flower.
struct Glitter {
    std::unique_ptr<Objects::Animation> animation;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    int kind = 0;
};

class GlitterFlower : public Effect {
public:
    enum SpawnState { Spawning = 0, SpawnIdle = 1, Stopping = 2 };

    GlitterFlower();
    ~GlitterFlower() override;
    void Initialize() override {}
    void Update() override;
    void Draw() override;
    bool IsFinished() override { return false; }
    void Finalize() override;
    int GetLayer() override { return 16; }

    float sourceX = 0.0f;
    float sourceY = 0.0f;
    int spawnState = SpawnIdle;
    int spawnRange = 5;
    int kind = 0;
    float speed = 2.0f;
    std::list<Glitter> sparkles;

private:
    void Spawn();
};

// A picture that waits, fades in or out and grows.
struct FadingPicture {
    Drawing::TextureBoard* board = nullptr;
    int x = 0;
    int y = 0;
    float scale = 1.0f;
    float maxScale = 1.0f;
    float alpha = 0.0f;
    int wait = 0;
    int state = 0;
};

class GroomingEffect : public Effect {
public:
    ~GroomingEffect() override { GroomingEffect::Finalize(); }
    void Initialize() override;
    void Update() override;
    void Draw() override;
    // An effect with nothing to show ends at once.
    bool IsFinished() override { return !picture || picture->state == 3; }
    void Finalize() override;
    int GetLayer() override { return 21; }

    std::unique_ptr<FadingPicture> picture;
    int good = 0;
};

class RouteLoveUpEffect : public Effect {
public:
    ~RouteLoveUpEffect() override { RouteLoveUpEffect::Finalize(); }
    void Initialize() override;
    void Update() override;
    void Draw() override;
    bool IsFinished() override;
    void Finalize() override;
    int GetLayer() override { return 21; }

    std::unique_ptr<FadingPicture> inner;
    std::unique_ptr<FadingPicture> outer;
    Drawing::TextureBoard* dim = nullptr;
    int dimAlpha = 0;
    int mainState = 0;
    int kind = 0;  // 0 cat, 1 wolf, 2 family
};

class MemoryEffect : public Effect {
public:
    ~MemoryEffect() override { MemoryEffect::Finalize(); }
    void Initialize() override;
    void Update() override;
    void Draw() override;
    bool IsFinished() override { return false; }
    void Finalize() override;
    int GetLayer() override { return 19; }

    Drawing::TextureBoard* base = nullptr;
    Drawing::TextureBoard* frame = nullptr;
    int frameAlpha = 128;
    int pulse = 0;  // 0 rising, 1 falling
};

}  // namespace Effects
