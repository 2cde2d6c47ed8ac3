/*
 * Sets up the backlog's message window on the TextBox base, then applies the settings entry keyed
 * "history". Show and Hide switch it at once in the fade style, which also sets its buttons'
 * enabled state.
 */
#include "windows/HistoryTextBox.h"

#include "debug/DebugManager.h"
#include "setting/SettingManager.h"

namespace Objects {

void HistoryTextBox::Initialize(const std::string& windowLayoutName, const std::string& iconLayoutName)
{
    TextBox::Initialize(windowLayoutName, iconLayoutName);
    openState = TextBoxOpen;
    slideCounter = 0;
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    const Setting::TextBoxSetting::TextBox* entry = settings ? settings->textBox.FindFirst("history") : nullptr;
    if (entry) {
        ApplySetting(*entry);
    } else {
        Debug::DebugManager::Log("history textbox initialize error(" + windowLayoutName + ")");
    }
}

void HistoryTextBox::SetOpenState(int state)
{
    openState = state;
    // Made visible at once so that the base Update, which skips a hidden window, runs the fade
    // steps.
    visible = 1;
}

void HistoryTextBox::Show()
{
    ShowFadeStyle();
    visible = 1;
    SetButtonsEnabled(1);
}

void HistoryTextBox::Hide()
{
    HideFadeStyle();
    visible = 0;
    SetButtonsEnabled(0);
}

}  // namespace Objects
