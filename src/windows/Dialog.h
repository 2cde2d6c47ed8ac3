#pragma once

// The modal yes/no question: a darkened screen, the dialog layout with its "adv_yes" and "adv_no"
// buttons and the question text. The owner polls `answer`: 0 open, 1 no, 2 yes. A notice (a
// statement, nothing to choose) shows the same layout with one button that closes it: the
// layout's "adv_ok" when it has one, else "adv_yes" alone, centred where the two answers stood.

#include <string>
#include <string_view>

#include "input/Listeners.h"
#include "objects/LayoutObject.h"
#include "objects/Text.h"

namespace Drawing {
class TextureBoard;
}

namespace Controls {
class Control;
}

namespace Objects {

class Dialog : public Object, public Input::IMouseListener {
public:
    Dialog() = default;
    ~Dialog() override;

    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    void Initialize() override {}
    void Finalize() override;
    void Update() override;
    void DrawWithParent(const Transform* parent) override {}
    void Draw() override;

    void OnLeftButtonDown(Input::Point& point) override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;

    // Opens the question: `message` already carries "<br>" where its lines break.
    void Show(std::string_view dialogName, std::string_view message);
    // Opens the notice the same way; its one button answers 2.
    void ShowNotice(std::string_view dialogName, std::string_view message);
    // The click handler of the buttons.
    void OnAnswerClicked(Controls::Control* button);

    int answer = 0;
    Drawing::TextureBoard* dimBoard = nullptr;
    LayoutObject dialogLayout;
    Text messageText;
    std::string dialogName;

private:
    void Open(std::string_view name, std::string_view message, bool notice);
};

}  // namespace Objects
