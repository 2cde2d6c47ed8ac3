#pragma once

// Glows that bring a background picture to life: flickering lamps and twinkling stars, placed by
// fixed tables keyed by the background's file name (the effect's argument).

#include <cstdint>
#include <string_view>
#include <vector>

#include "effects/EffectSupport.h"

namespace Drawing {
class TextureBoard;
}

namespace Effects {

struct LampSlot {
    int x = 0;
    int y = 0;
    std::uint32_t color = 0;
    int flicker = 1;
    float scale = 1.0f;
    int speedClass = 0;
};

struct LampRow {
    std::string_view key;
    std::vector<LampSlot> first;   // "fire01.png", at most 8
    std::vector<LampSlot> second;  // "fire02.png", at most 8
};

struct StarSlot {
    int x = 0;
    int y = 0;
};

struct StarRow {
    std::string_view key;
    int count = 0;
    std::uint32_t color = 0;
    int placement = 0;  // 1: random within the rectangle of the first two slots; else fixed slots
    std::vector<StarSlot> slots;  // at most 20
};

const std::vector<LampRow>& BgLampTable();
const std::vector<StarRow>& BgStarTable();

struct Lamp {
    Drawing::TextureBoard* board = nullptr;
    int speedClass = 0;
    int state = 0;  // BgLampEffect::State
};

class BgLampEffect : public BoardListEffect<Lamp> {
public:
    enum State { Dimming = 0, Brightening = 1, Steady = 2 };
    // Step per frame and limits of each speed class.
    struct Speed {
        int step;
        int low;
        int high;
    };
    static constexpr Speed Speeds[3] = {{4, 50, 255}, {2, 50, 200}, {8, 100, 150}};

    void Initialize() override;
    void Update() override;
    bool IsFinished() override { return false; }
    int GetLayer() override { return 2; }

    // One frame of a flickering lamp's alpha and state.
    static void Step(int speedClass, int& alpha, int& state);
};

struct Star {
    Drawing::TextureBoard* board = nullptr;
    int delay = 0;
    int state = 0;  // BgStarEffect::State
};

class BgStarEffect : public BoardListEffect<Star> {
public:
    enum State { Dimming = 0, Brightening = 1 };
    void Initialize() override;
    void Update() override;
    bool IsFinished() override { return false; }
    int GetLayer() override { return 2; }
};

}  // namespace Effects
