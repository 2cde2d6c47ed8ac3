#pragma once

// A standing picture of a person, composed from one image: the body, faces, eyes that blink by
// themselves, cheeks, a mouth that follows the level of the voice being played, and frame
// animations behind and in front of the body. The composite is rebuilt on the processor only
// in frames where something changed.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/SoundManager.h"
#include "objects/Animation.h"
#include "objects/Object.h"
#include "utility/IncrementCalculator.h"

namespace Platform::Graphics {
class Texture;
}

namespace Objects {

// A locked A8R8G8B8 picture: rows of 32-bit 0xAARRGGBB pixels at `pitch` bytes.
struct PixelView {
    std::uint8_t* bits = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

// Blends the w x h rectangle at (sx, sy) of `source` into `target` at (dx, dy), alpha over, the
// target's alpha never lowered. The rectangle is clipped to both pictures: values from an
// object file never reach outside a texture.
void BlendRectangle(const PixelView& source, int sx, int sy, int w, int h, const PixelView& target, int dx, int dy);

class BodyParts {
public:
    virtual ~BodyParts() = default;
    std::string name;
    int x = 0;
    int y = 0;
    std::vector<std::unique_ptr<Board>> frames;
};

class CharacterBodyParts {
public:
    virtual ~CharacterBodyParts() = default;
    virtual void MarkDirty() { changed = 1; }
    virtual void Update() {}
    virtual void BlendInto(const PixelView& source, const PixelView& target);

    // The frame selected by (selected part, selected frame), or null.
    const Board* SelectedFrame() const;
    const BodyParts* SelectedPart() const;

    std::vector<std::unique_ptr<BodyParts>> parts;
    std::atomic<int> selectedPart{0};
    std::atomic<int> selectedFrame{0};
    std::atomic<int> changed{1};
};

class CharacterEyes : public CharacterBodyParts {
public:
    void Update() override;
    int blinkSwitch = 0;
    int blinkCountdown = 0;
};

class CharacterCheeks : public CharacterBodyParts {
public:
    void BlendInto(const PixelView& source, const PixelView& target) override
    {
        if (shown != 0) CharacterBodyParts::BlendInto(source, target);
    }
    int shown = 0;
};

enum CharacterState { CharacterShown = 0, CharacterFadingIn = 1, CharacterFadingOutDelete = 2,
                      CharacterFadingOutKeep = 3 };

class Character : public Object, public Audio::SoundManager::IGainListener {
public:
    Character() = default;
    ~Character() override;

    int GetWidth() override { return body.width; }
    int GetHeight() override { return body.height; }
    void Initialize() override;
    void Update() override;
    void DrawWithParent(const Transform* parent) override;
    void Draw() override { DrawWithParent(nullptr); }

    void OnGain(int level, int position) override;
    bool Leaving() const override { return state.load() == CharacterFadingOutDelete; }

    void SetFace(int index);
    void SetCheekByName(std::string_view cheekName);
    void SetCheek(int index, int shown);
    void StartMove(int targetX, int mode, int frames);
    void EndFadeIn();
    void Hide(int mode, int step);
    void StopAnimations();

    // Rebuilds the composite when something changed; true when it was rebuilt.
    bool Compose();

    std::string imageFile;
    Board body;
    CharacterBodyParts faces;
    CharacterEyes eyes;
    CharacterCheeks cheeks;
    CharacterBodyParts mouths;
    AnimationList backAnimations;
    AnimationList frontAnimations;
    int faceIndex = 0;
    int cheekIndex = 0;
    Drawing::TextureBoard* imageBoard = nullptr;
    std::atomic<int> state{CharacterShown};
    int fadeStep = 0;
    Utility::IncrementCalculator moveCurve;
    int moveCounter = -1;
    int moveTargetX = 0;
    Drawing::TextureBoard* compositeBoard = nullptr;

private:
    void RestartBlink(int blinkSwitch);
};

// Whether the heroine's face is shown (the player's preference); true without preferences.
bool HeroineFaceVisible();

}  // namespace Objects
