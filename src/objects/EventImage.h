#pragma once

// A full-screen illustration on an event layer, with a fade in and a fade out, and the table
// that unlocks its gallery entry when it is shown.

#include <string>
#include <string_view>

#include "objects/Object.h"

namespace Objects {

enum EventImageFadeState { EventImageNoFade = 0, EventImageFadingIn = 1, EventImageFadingOutDelete = 2 };

struct EventImageFlag {
    std::string_view imageFile;
    std::string_view variable;
};

// The image file names that unlock a gallery entry and the system variable of each, followed by
// an end row of two empty names.
extern const EventImageFlag EventImageFlagTable[21];

class EventImage : public Object {
public:
    EventImage() = default;
    ~EventImage() override { Finalize(); }

    void Finalize() override;
    void Update() override;
    void DrawWithParent(const Transform* parent) override { DrawBoardAt(board, *this, parent); }
    void Draw() override { DrawWithParent(nullptr); }
    bool Leaving() const override { return fadeState == EventImageFadingOutDelete; }

    // The picture at `path`, sized to the game screen, transparent, fade step 16.
    void Load(const std::string& path);
    int BoardAlpha() const;
    void SetBoardAlpha(int value);

    // Sets the gallery variable of the image file name (exact match) to 1 when it exists.
    static void MarkSeen(std::string_view imageFile);

    int fadeState = EventImageNoFade;
    Drawing::TextureBoard* board = nullptr;
    int fadeStep = 0;
};

}  // namespace Objects
