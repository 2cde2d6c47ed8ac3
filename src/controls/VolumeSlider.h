#pragma once

// Invisible controls that give groups of layout buttons a shared meaning: a seven-step level
// (clicking step i lights steps 0 to i) and a radio group (one button selected after a click).
// Both only bind to the buttons' click events and set their `selected` flags.

#include <string>
#include <vector>

#include "controls/Control.h"

namespace Objects {
class LayoutObject;
}

namespace Controls {

class Button;

class VolumeSlider : public Control {
public:
    static constexpr int StepCount = 7;

    void Initialize() override {}
    void Finalize() override;
    void DrawWithParent(const Objects::Transform*) override {}
    void Draw() override {}

    void BindButtons(Objects::LayoutObject& layout, const std::vector<std::string>& names);
    void SetValue(int value);
    void OnStepClicked(Control* sender);

    Button* steps[StepCount] = {};
    int level = 0;
};

class MultiSelect : public Control {
public:
    void Initialize() override {}
    void Finalize() override { buttons.clear(); }
    void DrawWithParent(const Objects::Transform*) override {}
    void Draw() override {}

    void BindButtons(Objects::LayoutObject& layout, const std::vector<std::string>& names);
    int GetSelectedIndex() const;
    void SetSelectedIndex(int index);
    void OnButtonClicked(Control* sender);

    std::vector<Button*> buttons;
};

// The first child of the layout with exactly this name, when it is a button.
Button* FindLayoutButton(Objects::LayoutObject& layout, const std::string& name);

// Marks a button: a selected button drops back to the normal look before its flag changes.
void MarkButton(Button& button, int value);

}  // namespace Controls
