/*
 * Each effect pairs a record struct with an effect class. Classes built on BoardListEffect keep a
 * vector of their records, while CenterLineEffect holds three boards and releases them in
 * Finalize, which its destructor also calls. GetLayer puts rain and smoke on 16, sand and dash
 * lines on 2, and focus lines on 0. In this file only SmokeEffect can report itself finished.
 */
#pragma once

// Moving pictures over the stage: rain, a column of smoke, drifting sand, the speed lines of a
// dash and focus lines.

#include <vector>

#include "effects/EffectSupport.h"

namespace Drawing {
class TextureBoard;
}

namespace Effects {

struct RainDrop {
    Drawing::TextureBoard* board = nullptr;
    int x = 0;  // the drop's centre
    int y = 0;
    float speedX = 0.0f;
    float speedY = 0.0f;
};

class RainEffect : public BoardListEffect<RainDrop> {
public:
    // Initialize loads a separate board for each of these drops.
    static constexpr int DropCount = 300;
    void Initialize() override;
    void Update() override;
    bool IsFinished() override { return false; }
    // Layer 16 is shared with smoke and the battle effects.
    int GetLayer() override { return 16; }

    int kind = 1;  // 1 straight, 2 slanting
    int dropWidth = 16;
    int dropHeight = 128;
};

struct SmokeRecord {
    Drawing::TextureBoard* board = nullptr;
    int x = 0;
    int y = 0;
    float scale = 1.0f;
    float targetScale = 1.0f;
    float opacity = 0.0f;
    int delay = 0;
    int life = 0;
    // 3 is SmokeEffect::Done, so a default record counts as finished.
    int state = 3;
};

class SmokeEffect : public BoardListEffect<SmokeRecord> {
public:
    // Done and PuffWaiting have the same numbers, 3 and 2, as the Done and Waiting states of the
    // effects in BattleEffects.h.
    enum State { Puff = 0, Done = 3, PuffWaiting = 2, FlashWaiting = 4, Flash = 5, CloudWaiting = 6, Cloud = 7 };
    void Initialize() override;
    void Update() override;
    bool IsFinished() override;
    int GetLayer() override { return 16; }
};

struct SandGrain {
    Drawing::TextureBoard* board = nullptr;
    int x = 0;
    int y = 0;
    float speed = 1.0f;
};

class SandFogEffect : public BoardListEffect<SandGrain> {
public:
    void Initialize() override;
    void Update() override;
    bool IsFinished() override { return false; }
    int GetLayer() override { return 2; }

    int finished = 0;
};

struct DashLine {
    Drawing::TextureBoard* board = nullptr;
    int x = 0;  // the line's centre
    int y = 0;
    float speedX = 45.0f;
    // Initialize keeps these defaults, so every line moves 45 pixels right per Update.
    float speedY = 0.0f;
    float rotation = 0.0f;
    float scale = 2.0f;
    int opacity = 200;
    int delay = 0;
    int state = 0;  // 0 starting, 1 moving
};

class RunEffect : public BoardListEffect<DashLine> {
public:
    void Initialize() override;
    void Update() override;
    bool IsFinished() override { return false; }
    int GetLayer() override { return 2; }

    // Update lowers this by one each frame.
    int frameCounter = 3000;
};

class CenterLineEffect : public Effect {
public:
    // The qualified call runs this class's own Finalize during destruction, releasing the three
    // boards.
    ~CenterLineEffect() override { CenterLineEffect::Finalize(); }
    void Initialize() override;
    void Update() override;
    void Draw() override;
    bool IsFinished() override { return false; }
    void Finalize() override;
    int GetLayer() override { return 0; }

    Drawing::TextureBoard* boards[3] = {nullptr, nullptr, nullptr};
    int frameCounter = 0;
};

}  // namespace Effects
