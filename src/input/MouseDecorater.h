#pragma once

#include <vector>

#include "utility/Singleton.h"

namespace Drawing {
class TextureBoard;
}
namespace Platform::Input {
class InputSystem;
}

namespace Input {

// The cursor kinds controls ask for: 0 arrow, 1 hand (over what can be clicked), 2 I-beam.
enum CursorKind { Arrow = 0, Hand = 1, IBeam = 2 };

// Shows the cursor in the kind chosen this frame, either as the game's own images (drawn last in
// every frame, with the preference "designcursor" on) or as the system's standard cursors.
class MouseDecorater : public Utility::Singleton<MouseDecorater> {
public:
    MouseDecorater();
    ~MouseDecorater() override;

    // Loads the arrow, hand and I-beam images named by the settings from the textures' UI folder.
    bool Load();
    // Chooses a kind for this frame; the arrow does not override another kind chosen since the
    // last Update, and kinds outside 0..2 are ignored.
    void SetKind(int kind);
    // Back to the arrow, the images moved to the pointer, the system cursor hidden over the
    // window while the game's images are in use.
    void Update();
    // Drops the images.
    void Release();

    int kind = Arrow;
    // Index = cursor kind; an image that failed to load is null.
    std::vector<Drawing::TextureBoard*> images;
    // What the frame draws last; null while the system cursor is in use.
    Drawing::TextureBoard* currentImage = nullptr;

private:
    bool DesignCursor() const;
    void HideSystemCursor();
    void ShowSystemCursor(int kind);
    // What the system cursor was last set to, for the input system it was set on.
    void Forget(Platform::Input::InputSystem* system);

    Platform::Input::InputSystem* systemSeen_ = nullptr;
    int systemKind_ = -1;  // -1: not set yet
    enum { Unknown, Shown, Hidden } shownState_ = Unknown;
};

}  // namespace Input
