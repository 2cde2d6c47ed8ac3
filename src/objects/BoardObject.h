#pragma once

// One textured or coloured rectangle: a cut-out of an image, a background with fades and an eased
// move, and a plain coloured board with a fixed-speed fade.

#include <string>

#include "objects/Object.h"
#include "utility/IncrementCalculator.h"

namespace Objects {

class BoardObject : public Object {
public:
    BoardObject() = default;
    ~BoardObject() override;

    int GetWidth() override { return source.width; }
    int GetHeight() override { return source.height; }
    void Initialize() override;
    void DrawWithParent(const Transform* parent) override { DrawBoardStandard(board, *this, parent); }
    void Draw() override { DrawWithParent(nullptr); }

    std::string imageFile;  // relative to the texture folder
    Board source;
    Drawing::TextureBoard* board = nullptr;
};

enum BackgroundFadeState { BackgroundNoFade = 0, BackgroundFadingIn = 1, BackgroundFadingOutDelete = 2,
                           BackgroundFadingOutKeep = 3 };

class Background : public BoardObject {
public:
    void Update() override;
    bool Leaving() const override { return fadeState == BackgroundFadingOutDelete; }
    void StartMove(int targetX, int targetY, int mode, int frames);

    int fadeState = BackgroundNoFade;
    int moveCounter = -1;
    float targetX = 0.0f;
    float targetY = 0.0f;
    int fadeStep = 0;
    Utility::IncrementCalculator curveX;
    Utility::IncrementCalculator curveY;
};

class ColorBoard : public Object {
public:
    ColorBoard() = default;
    ~ColorBoard() override { Finalize(); }

    void Finalize() override;
    void Update() override;
    void DrawWithParent(const Transform* parent) override { DrawBoardAt(board, *this, parent); }
    void Draw() override { DrawWithParent(nullptr); }

    // The board's alpha, which is this object's transparency; 0 without a board.
    int BoardAlpha() const;

    int fadeState = 0;  // 0 none, 1 fading in, 2 fading out then deleted
    Drawing::TextureBoard* board = nullptr;
};

// The easing curve of a move mode: 1 ease-out, 2 ease-in, anything else linear.
int CurveOfMoveMode(int mode);

// Releases a board through the board manager (when there is one) and clears the pointer.
void ReleaseBoard(Drawing::TextureBoard*& board);

}  // namespace Objects
