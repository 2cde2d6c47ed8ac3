#pragma once

// The box explaining a dictionary term over the story: the Tips layout with the term's word as
// title and its explanation below. Opens and closes at once (a frame later), with a sound each way.

#include <string_view>

#include "input/Listeners.h"
#include "objects/LayoutObject.h"
#include "objects/Text.h"

namespace Objects {

class TipsBox : public Object, public Input::IKeyboardListener, public Input::IMouseListener {
public:
    TipsBox() = default;
    ~TipsBox() override = default;

    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void DrawWithParent(const Transform* parent) override {}
    void Draw() override;

    // Opens the term recorded under this variable name and marks it seen; a box already open
    // keeps the texts it shows.
    void Show(std::string_view variableName);
    // Closes the box; the click that closed it is consumed.
    void Close();

    int tipsState = 0;  // 0 closed, 1 opening, 2 open, 3 closing
    Text titleText;
    Text explainText;
    LayoutObject tipsLayout;
};

}  // namespace Objects
