#pragma once

// The place caption, the backlog rows, the touch mini-game and the extras screens.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setting/SettingRecords.h"

namespace Setting {

class PlaceSetting {
public:
    SettingFont font;
    SettingPoint textPosition;
    std::string object05;  // layout for names of at most 10 CP932 bytes
    std::string object10;  // 11 to 20 bytes
    std::string object15;  // longer

    // The caption layout for a place name (UTF-8): by its length in CP932 bytes; empty for an
    // empty name, which shows nothing.
    std::string LayoutFor(const std::string& placeName) const;

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

class HistorySetting {
public:
    SettingFont nameFont;  // speaker's name in a backlog row
    SettingFont wordFont;  // text of a backlog row; its colours and flags also dress the choices

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

class SkinshipSetting {
public:
    std::string object;   // layout shown during the mini-game
    std::string startSe;  // played once when it starts
    std::string clickSe;  // played once per touch

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

class SpecialSetting {
public:
    SettingFont memoryNameFont;
    SettingFont memoryExplainFont;
    std::uint32_t memorySelectColor = 0;  // an unlocked memory's title under the mouse
    SettingFont voiceInformationFont;

    // The web pages the information screen's buttons open, keyed by the button's name. Files
    // written before the list existed have none.
    class Link {
    public:
        std::string button;
        std::string target;

        template <class Archive>
        void serialize(Archive& ar, unsigned int version);
    };
    std::vector<Link> links;

    // The target of the named button; empty when the settings give none.
    std::string LinkTarget(std::string_view button) const
    {
        for (const Link& link : links) {
            if (link.button == button) return link.target;
        }
        return {};
    }

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

}  // namespace Setting
