#pragma once

// One character's gauge on the status screen: a bar that rises and a three-digit number that
// counts from 0 to the character's value, one unit a frame. It moves and re-cuts pictures of the
// screen's layout, which draws them.

#include "controls/Control.h"

namespace Objects {
class BoardObject;
class LayoutObject;
}

namespace Controls {

struct DigitCell {
    int x;
    int y;
};
// Where each digit stands in the digit image: cells of 40 x 48, six to a row.
inline constexpr DigitCell CharacterStatusDigitCells[10] = {{0, 0},   {40, 0},  {80, 0},  {120, 0}, {160, 0},
                                                            {200, 0}, {0, 48},  {40, 48}, {80, 48}, {120, 48}};

class CharacterStatus : public Control {
public:
    CharacterStatus() = default;
    ~CharacterStatus() override = default;

    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    void Initialize() override {}
    void Finalize() override;
    void Update() override;
    void DrawWithParent(const Objects::Transform* parent) override {}
    void Draw() override {}

    // Binds the gauge to the layout's pictures of character `index` (from 0) and counts from 0.
    void Setup(Objects::LayoutObject& layout, int index, int targetValue);
    // Shows `value`.
    void Refresh();

    int value = 0;
    int target = 0;
    int barTop = 0;
    int barBottom = 0;
    Objects::BoardObject* bar = nullptr;
    Objects::BoardObject* digits[3] = {};
};

}  // namespace Controls
