#pragma once

#include <string>

#include "setting/SettingRecords.h"

namespace Setting {

// The game-wide constants: the first group of the settings file.
class SystemSetting {
public:
    class Window {
    public:
        SettingSize size;   // logical game size and back-buffer size
        std::string title;  // main window caption

        template <class Archive>
        void serialize(Archive& ar, unsigned int version);
    };

    class Save {
    public:
        SettingSize thumnailSize;  // size of the save thumbnails (the file spells it without b)

        template <class Archive>
        void serialize(Archive& ar, unsigned int version);
    };

    Window window;
    std::string companyName;               // per-user folder, first level
    std::string productName;               // second level
    int version = 0;                       // third level, version / 100 with one decimal
    std::string diskName;                  // fourth level when not empty
    std::string autoMode;                  // layout shown in auto mode
    std::string skipMode;                  // layout shown in skip mode
    std::string jumpMode;                  // layout shown in jump mode
    Save save;
    int gameHeroineName = 0;               // read and kept, unused
    int gameFps = 0;                       // frames per second
    std::string cursorArrow;               // cursor images in the textures' "UI\\" folder
    std::string cursorHand;
    std::string cursorIBeam;
    std::string alreadyReadTextDelimiter;  // tag names marking read text, comma or blank separated
    std::string startSceneName;            // scene created at the end of start-up
    std::string startScriptFile;           // script a new game starts with
    int pack = 0;                          // 0 disk, non-zero archives, 2 scripts from archives too
    int debugWindow = 0;
    int saveDataCrypt = 0;                 // save database stored scrambled as "sd.dat"
    int gameDataCrypt = 0;                 // game database read from the scrambled "gd.dat"
    std::string cgClick;                   // layout of the story screen's event-picture buttons
    std::string screenExchangeSe;
    std::string saveLoadSe;
    SettingFont defaultFont;

    template <class Archive>
    void serialize(Archive& ar, unsigned int version);
};

}  // namespace Setting
