#pragma once

// The player's options: ten option groups, twelve character voice switches and three volume
// sliders of the layout "Config", with a help line for the item under the pointer. Volumes, full
// screen and the two cursor options take effect at once; everything is written to the save
// database when the screen closes, and leaving with changes asks whether to keep them.

#include <array>
#include <string>
#include <vector>

#include "controls/VolumeSlider.h"
#include "objects/Text.h"
#include "scenes/Scene.h"

namespace Scenes {

class ConfigScene : public Scene {
public:
    static constexpr int OptionCount = 10;
    static constexpr int VoiceSwitchCount = 12;
    static constexpr int SliderCount = 3;
    static constexpr int SnapshotSize = OptionCount + VoiceSwitchCount + SliderCount;

    // Options in the order of their groups: the indices 0..2 are index groups (the selected
    // index is the value), the rest on/off groups (index 0 is on, stored as 1).
    enum Option {
        MessageSpeed, AutoSpeed, SkipMode, JumpMode, SelectStop, FullScreen, HeroineFace, CursorAutoMove,
        DesignCursor, ScreenFade
    };
    enum Slider { BgmSlider, SeSlider, VoiceSlider };
    enum PendingExit { NoExit = 0, ExitToTitle = 1, ExitBack = 2 };

    // The buttons of each group, index 0 first.
    static const std::array<std::vector<std::string>, OptionCount> OptionButtons;
    // The value a reset gives each option, and the volumes' reset level.
    static const std::array<int, OptionCount> ResetValues;
    static constexpr int VolumeResetLevel = 3;
    struct HelpItem {
        const char* label;
        const char* text;
    };
    static const std::array<HelpItem, 12> HelpItems;

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Render() override;
    void Back(Controls::Control* sender) override;
    void OnDialogResult(const std::string& dialogName, int answer) override;

    // Every control from the preferences; values the save database holds outside their range
    // show (and later store) their reset value.
    void LoadFromPreference();
    // The preferences from the controls, then the preferences, voice switches and read marks
    // written to the save database.
    void ApplyAndSave();
    std::vector<int> TakeSnapshot() const;
    void RestoreSnapshot();
    bool HasChanged() const;
    void UpdateHelp();

    // The preference value of an option, or its reset value when the value is outside the range
    // the option's group can show.
    static int ValidOptionValue(int option, int value);
    // The selected index that shows a (valid) preference value, and back.
    static int IndexForValue(int option, int value);
    static int ValueForIndex(int option, int index);

    std::array<Controls::MultiSelect, OptionCount> options;
    std::array<Controls::MultiSelect, VoiceSwitchCount> voiceSwitches;
    std::array<Controls::VolumeSlider, SliderCount> sliders;
    Objects::Text helpText;
    std::string helpShown;
    std::vector<int> entrySnapshot;
    int pendingExit = NoExit;

private:
    void OnCharacterClicked(Controls::Control* sender);
    void OnResetClicked(Controls::Control* sender);
    void OnFullScreenChanged(Controls::Control* sender);
    void OnCursorOptionChanged(Controls::Control* sender);
    void OnVolumeChanged(Controls::Control* sender);
    void GoToTitle();

    // Nothing is written for a screen that never set its controls up.
    bool initialized_ = false;
};

}  // namespace Scenes
