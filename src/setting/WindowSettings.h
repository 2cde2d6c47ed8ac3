#pragma once

// The choice list, the dictionary term box and the confirmation dialog.

#include <cstdint>
#include <string>

#include "setting/SettingRecords.h"

namespace Setting {

class SelectSetting {
public:
    SettingFont font;  // name and size of the choice text (its colours come from History's wordFont)

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

class TipsSetting {
public:
    std::string object;            // layout of the term box
    SettingFont wordFont;          // the term's title
    SettingPoint wordPoint;
    SettingFont explainFont;       // the explanation
    SettingPoint explainPoint;
    std::string openSEFile;        // played when the box opens
    std::string closeSEFile;       // played when it closes
    std::uint32_t textBoxColor = 0;  // colour of a term's letters inside the story text

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

class DialogueSetting {
public:
    // The question texts; a backslash followed by "n" is a line break.
    class Messages {
    public:
        std::string end;          // quitting ("GameEnd")
        std::string save;         // read and kept, unused
        std::string title;        // back to the title ("Title")
        std::string load;         // loading a save
        std::string configSave;   // saving the configuration
        std::string configReset;  // resetting the configuration
        std::string overWrite;    // saving over an occupied slot

        template <class Archive>
        void serialize(Archive& ar, unsigned int version);
    };

    std::string object;  // layout of the dialog
    SettingPoint position;
    SettingFont font;
    Messages messages;
    std::string se;  // read and kept, unused

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

}  // namespace Setting
