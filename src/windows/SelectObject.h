#pragma once

// The choice list at a branching point: one box per choice laid out by the list layout for the
// number of choices, a highlight moved by keys or mouse, a decision by Enter or a click, fades in
// and out, then the chosen index in `cursor`.

#include <memory>
#include <string>
#include <vector>

#include "controls/Control.h"
#include "input/Listeners.h"
#include "objects/LayoutObject.h"
#include "objects/Text.h"

namespace Controls {
class Button;
}

namespace Objects {

// One choice: a small layout with its button and the choice's text.
class SelectBoxParts : public Controls::Control {
public:
    SelectBoxParts() = default;
    ~SelectBoxParts() override { Finalize(); }

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Draw() override;
    void DrawWithParent(const Transform* parent) override { Draw(); }
    void OnLeftButtonDown(Input::Point& point) override { boxLayout.OnLeftButtonDown(point); }
    void OnLeftButtonUp(Input::Point& point) override { boxLayout.OnLeftButtonUp(point); }
    void OnMouseMove(Input::Point& point) override { boxLayout.OnMouseMove(point); }

    // Moves every part of the box (its own position is not used).
    void MoveBy(int dx, int dy);
    // The box's button: the first child whose name contains "adv_select" and that is a button;
    // null (logged once at initialisation) when the layout has none.
    Controls::Button* GetButton() const;

    LayoutObject boxLayout;
    std::string choiceText;
    Text textObject;
};

class SelectObject : public Object, public Input::IKeyboardListener, public Input::IMouseListener {
public:
    SelectObject() = default;
    ~SelectObject() override { Finalize(); }

    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    void Initialize() override { decided = 0; }
    void Finalize() override;
    void Update() override;
    void DrawWithParent(const Transform* parent) override;
    void Draw() override { DrawWithParent(nullptr); }

    void OnKeyDown(int keyCode) override;
    void OnLeftButtonDown(Input::Point& point) override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;

    // Shows the first `count` choices (fewer when the list has fewer texts).
    void Show(const std::vector<std::string>& choices, int count);
    void OnChoiceClicked(Controls::Control* button);

    int FadeInStep();
    int WaitStep() { return selectState; }
    int FadeOutStep();
    void Decide() { BeginClose(); }
    void BeginClose() { selectState = 2; }
    static void DimLetters(Text& text) { text.SetLettersColor(0xFFA0A0A0u); }
    static void BrightenLetters(Text& text) { text.SetLettersColor(0xFFFFFFFFu); }
    static void DimCorners(Object& object);
    static void BrightenCorners(Object& object);

    int selectState = 0;  // 0 fading in, 1 waiting, 2 fading out, 3 done
    int cursor = 0;
    std::vector<std::unique_ptr<SelectBoxParts>> boxes;
    LayoutObject listLayout;
    int decided = 0;
};

}  // namespace Objects
