/*
 * Binds layout buttons into two invisible controls that react to their click events. VolumeSlider
 * keeps up to seven step buttons and lights every step from 0 to the chosen level. MultiSelect
 * keeps any number of buttons and leaves the clicked one marked. Both change only the buttons'
 * `selected` flags, through MarkButton. VolumeSlider fires EventValueChanged on every step click;
 * MultiSelect fires it only when the selected index changes. BindButtons has to run before any
 * clicks can reach the handlers.
 */
#include "controls/VolumeSlider.h"

#include "controls/Button.h"
#include "objects/LayoutObject.h"

namespace Controls {

Button* FindLayoutButton(Objects::LayoutObject& layout, const std::string& name)
{
    // A child that is not a Button gives null, and callers then skip that name.
    return dynamic_cast<Button*>(layout.FindChild(name));
}

void MarkButton(Button& button, int value)
{
    // Only a button marked 1 has its look reset to ButtonNormal, so unmarked buttons keep whatever
    // state they had.
    if (button.selected == 1) button.state = ButtonNormal;
    button.selected = value;
}

void VolumeSlider::Finalize()
{
    // Only the pointers are cleared here.
    for (Button*& step : steps) step = nullptr;
}

void VolumeSlider::BindButtons(Objects::LayoutObject& layout, const std::vector<std::string>& names)
{
    // Names past StepCount are ignored. A name with no button leaves its slot null, so `steps` may
    // have gaps: nine names bind at most seven steps.
    for (int i = 0; i < StepCount && i < static_cast<int>(names.size()); ++i) {
        if (Button* button = FindLayoutButton(layout, names[i])) {
            steps[i] = button;
            Bind(*button, EventClick, this, &VolumeSlider::OnStepClicked);
        }
    }
}

void VolumeSlider::SetValue(int value)
{
    // A value of StepCount or more is ignored and keeps the old level. A negative value is stored,
    // and then the lighting loop marks nothing.
    if (value >= StepCount) return;
    level = value;
    // With no first step bound, only `level` changes and no button is touched.
    if (steps[0] == nullptr) return;
    for (Button* step : steps) {
        if (step != nullptr) MarkButton(*step, 0);
    }
    // For example, value 3 marks steps 0 to 3 and leaves steps 4 to 6 unmarked.
    for (int i = 0; i <= level && i < StepCount; ++i) {
        if (steps[i] != nullptr) MarkButton(*steps[i], 1);
    }
}

void VolumeSlider::OnStepClicked(Control* sender)
{
    for (Button* step : steps) {
        if (step != nullptr) MarkButton(*step, 0);
    }
    // A sender found in no slot leaves every step unmarked and the level unchanged, yet the event
    // below still fires.
    for (int i = 0; i < StepCount; ++i) {
        if (steps[i] != nullptr && steps[i] == sender) {
            SetValue(i);
            break;
        }
    }
    FireEvent(EventValueChanged);
}

// Every name that finds a button is appended, and a second call adds more without clearing the
// first ones.
void MultiSelect::BindButtons(Objects::LayoutObject& layout, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        if (Button* button = FindLayoutButton(layout, name)) {
            buttons.push_back(button);
            Bind(*button, EventClick, this, &MultiSelect::OnButtonClicked);
        }
    }
}

int MultiSelect::GetSelectedIndex() const
{
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The first button with a non-zero flag wins; the result is -1 when none is marked.
        if (buttons[i]->selected != 0) return static_cast<int>(i);
    }
    return -1;
}

void MultiSelect::SetSelectedIndex(int index)
{
    // An out-of-range index leaves the current selection as it is.
    if (index < 0 || index >= static_cast<int>(buttons.size())) return;
    for (Button* button : buttons) MarkButton(*button, 0);
    MarkButton(*buttons[index], 1);
}

void MultiSelect::OnButtonClicked(Control* sender)
{
    // The index is compared before and after, so clicking the already selected button fires
    // nothing.
    const int before = GetSelectedIndex();
    if (auto* button = dynamic_cast<Button*>(sender)) {
        for (Button* other : buttons) MarkButton(*other, 0);
        MarkButton(*button, 1);
    }
    if (GetSelectedIndex() != before) FireEvent(EventValueChanged);
}

}  // namespace Controls
