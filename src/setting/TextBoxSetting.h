#pragma once

#include <string>
#include <vector>

#include "setting/SettingRecords.h"

namespace Setting {

// One entry per message window, found by the window's name.
class TextBoxSetting {
public:
    class TextBox {
    public:
        std::string type;           // name of the window the entry configures
        SettingFont font;           // body text (its shadow, outline and flags serve the name too)
        SettingPoint textPosition;  // body text position
        SettingFont nameFont;       // speaker's name: face, size and fill colour
        SettingPoint namePosition;
        std::string object;         // window layout
        int isSlide = 0;            // exactly 1: sliding open and close
        std::string iconFile;       // icon layout, empty for none
        SettingPoint iconPosition;  // read and kept, unused

        template <class Archive>
        void serialize(Archive& ar, unsigned int version);
    };

    std::vector<TextBox> textBox;

    // The first entry whose type is exactly `type` (how a window finds its entry), or null.
    const TextBox* FindFirst(const std::string& type) const;
    // The last such entry (how the font end command finds it), or null.
    const TextBox* FindLast(const std::string& type) const;

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

}  // namespace Setting
