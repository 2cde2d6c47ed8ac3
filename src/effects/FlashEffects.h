/*
 * Declares the effects driven in FlashEffects.cpp: a flash base whose phase decides when it
 * finishes, a colour flash and a white flash that differ in colour and layer, the background fade,
 * and the three-picture silhouette row.
 */
#pragma once

// Full-screen flashes, the fade of one layer's backgrounds, and a row of crowd silhouettes.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "effects/Effect.h"

namespace Drawing {
class TextureBoard;
}
namespace Objects {
class Background;
}

namespace Effects {

class FlashEffectBase : public Effect {
public:
    // Phases run in order Brightening, Darkening, Done; the flash finishes when Done is reached.
    enum Phase { Brightening = 0, Darkening = 1, Done = 2 };
    ~FlashEffectBase() override;
    void Update() override;
    void Draw() override;
    bool IsFinished() override { return phase == Done; }
    void Finalize() override;

    int phase = Brightening;
    // Created by Build and released by Finalize and by the destructor.
    Drawing::TextureBoard* board = nullptr;

protected:
    void Build(std::uint32_t color);
};

class ColorFlashEffect : public FlashEffectBase {
public:
    // The colour of a colour name; white for an empty or unknown name.
    static std::uint32_t ParseColor(std::string_view name);
    void Initialize() override { Build(ParseColor(argument)); }
    int GetLayer() override { return 21; }
};

class WhiteFlashEffect : public FlashEffectBase {
public:
    void Initialize() override { Build(0xFFFFFFFFu); }
    int GetLayer() override { return 2; }
};

class BackgroundFadeEffect : public Effect {
public:
    void Initialize() override;
    void Update() override;
    bool IsFinished() override;
    void Finalize() override { backgrounds.clear(); }
    int GetLayer() override { return layer; }

    int unused = 0;
    // The Background objects this effect set fading, pruned by Update to those still on some
    // layer.
    std::vector<Objects::Background*> backgrounds;
};

class SilhouetteEffect : public Effect {
public:
    enum State { Brightening = 1, Shown = 4, Idle = 5 };
    // One crowd picture; x and y are copied onto its board at Initialize, and opacity counts up by
    // 5 a frame until full.
    struct Picture {
        Drawing::TextureBoard* board = nullptr;
        int x = 0;
        int y = 0;
        float rotation[3] = {0.0f, 0.0f, 0.0f};
        float scale = 1.0f;
        float opacity = 0.0f;
        // Frames left to show the full centre picture before every picture goes Idle.
        int hold = 0;
        int state = Idle;
    };

    // A qualified call, so the destructor runs this class's Finalize and releases the boards even
    // when no Finalize came before.
    ~SilhouetteEffect() override { SilhouetteEffect::Finalize(); }
    void Initialize() override;
    void Update() override;
    void Draw() override;
    bool IsFinished() override { return false; }
    void Finalize() override;
    int GetLayer() override { return 16; }

    // Left, centre, right.
    std::array<std::unique_ptr<Picture>, 3> pictures;
    int frameCounter = 0;
    int finished = 0;
    // Index into the crowd table, chosen from the argument.
    int kind = 0;
};

}  // namespace Effects
