#pragma once

// The game's fixed configuration, read once at start-up from "pf.dat" (scrambled) or
// "Preference.xml" in the program's folder, and read-only afterwards.

#include <iosfwd>
#include <stdexcept>
#include <string>

#include "setting/FeatureSettings.h"
#include "setting/PositionSetting.h"
#include "setting/SoundSettings.h"
#include "setting/SystemSetting.h"
#include "setting/TextBoxSetting.h"
#include "setting/WindowSettings.h"
#include "utility/Singleton.h"

namespace Setting {

// The twelve groups, in the order of the file.
struct Settings {
    SystemSetting system;
    PositionSetting position;
    SelectSetting select;
    TipsSetting tips;
    DialogueSetting dialog;
    VoiceSetting voice;
    BgmSetting bgm;
    TextBoxSetting textBox;
    PlaceSetting place;
    HistorySetting history;
    SkinshipSetting skinship;
    SpecialSetting special;
};

class SettingManager : public Utility::Singleton<SettingManager>, public Settings {
public:
    SettingManager();
    ~SettingManager() override;
    // The settings file is found and read by IO::LoadSettings.

    // Why the settings file was not read whole, as a player or game maker is told it (the file,
    // the element, what was wrong); empty when it was read whole.
    std::string readFailure;
};

// Why a settings text could not be read: the element the reading failed in, as its path from
// the group ("System/Window/Size/Width"; list items as "item[n]", from 1; empty when the text
// failed before the first group), and what was wrong there.
class SettingsReadError : public std::runtime_error {
public:
    SettingsReadError(std::string element, std::string reason);
    const std::string& Element() const { return element_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string element_;
    std::string reason_;
};

// Reads a settings archive from text. Throws a SettingsReadError on the first failure, leaving
// what was read.
void ReadSettings(const std::string& text, Settings& settings);

// Writes a settings archive (the format the reader takes) for the game's makers and tests.
void WriteSettings(const Settings& settings, std::ostream& out);

}  // namespace Setting
