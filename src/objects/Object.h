#pragma once

// The base of everything that stands on a drawing layer, and the texture rectangle record that
// many objects and the engine's binary files share.

#include <cstdint>
#include <string>

#include "platform/graphics/Matrix.h"
#include "utility/Saturate.h"

namespace Drawing {
class TextureBoard;
}

namespace Input {
class IMouseListener;
}

namespace Objects {

// A rectangle of a texture image; stored in the object and layout files as four 32-bit
// little-endian integers in field order.
class Board {
public:
    Board() = default;
    Board(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}
    virtual ~Board() = default;
    Board(const Board&) = default;
    Board& operator=(const Board&) = default;
    bool operator==(const Board& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

using Transform = Platform::Graphics::Matrix;

class Object {
public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual int GetWidth() { return 0; }
    virtual int GetHeight() { return 0; }
    // Once, after the loader or owner filled in the fields.
    virtual void Initialize() {}
    // Before the owner deletes the object; releases textures and children.
    virtual void Finalize() {}
    // Once per frame.
    virtual void Update() {}
    // Draws under an optional parent transform (layouts pass their own).
    virtual void DrawWithParent(const Transform* parent) { (void)parent; }
    virtual void Draw() {}
    // What takes a left press on the object's rectangle when its layer is searched (the
    // controls); null for objects that only show something.
    virtual Input::IMouseListener* PressListener() { return nullptr; }
    // Restarts the object's own looping animations from their first frame (layouts do this for
    // the pictures that blink and flutter in them); nothing for objects without such animations.
    virtual void RestartAnimations() {}
    // Whether the object is fading out to be deleted (it leaves the stage by itself).
    virtual bool Leaving() const { return false; }

    std::string name;
    float x = 0.0f;
    float y = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int alpha = 0;
    int visible = 1;  // drawn by the object manager only while exactly 1
    int layer = 0;
    float moveX = 0.0f;
    float moveY = 0.0f;
    // Top-left, bottom-left, top-right, bottom-right.
    std::uint32_t cornerColors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

// The translation by (x + offsetX, y + offsetY), applied before the parent when one is given.
Transform WorldTransform(const Object& object, const Transform* parent);

// The standard board draw: nothing without a board; the board takes the object's corner colours
// and the low 8 bits of its alpha and is drawn at the object's world transform.
void DrawBoardStandard(Drawing::TextureBoard* board, const Object& object, const Transform* parent);

// Draws a board at the object's world transform with the board's own colours and alpha.
void DrawBoardAt(Drawing::TextureBoard* board, const Object& object, const Transform* parent);

// Truncation toward zero of a position sum made in 32-bit floats, as the hit tests use it; a
// sum beyond int's range is held at its nearest end.
inline int TruncatedSum(float a, float b)
{
    const float sum = a + b;
    return Utility::SaturateCast<int>(sum);
}

// Whether a point lies in the rectangle of that top-left corner and size: left and top edges
// inside, right and bottom outside. The far edges are held within int's range, so a rectangle
// at the end of the range (a position or size from damaged content) still reads.
inline bool RectContains(int left, int top, int width, int height, int pointX, int pointY)
{
    return left <= pointX && pointX < Utility::SaturatingAdd(left, width) && top <= pointY &&
           pointY < Utility::SaturatingAdd(top, height);
}

}  // namespace Objects
