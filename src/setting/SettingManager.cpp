#include "setting/SettingManager.h"

#include <exception>

#include "debug/DebugManager.h"
#include "io/FileManager.h"
#include "io/Scrambler.h"
#include "platform/fs/FileSystem.h"

namespace Setting {

SettingManager::SettingManager() = default;
SettingManager::~SettingManager() = default;

bool SettingManager::Load()
{
    const IO::FileManager* files = IO::FileManager::GetInstance();
    if (files == nullptr) {
        Debug::DebugManager::Log("SettingManager: no file manager.\n");
        return false;
    }
    std::string folder = files->GetPath(IO::FileManager::Executable);
    std::string scrambled = folder + "pf.dat";
    std::string name = scrambled;
    std::string text;
    bool read = false;
    if (Platform::Fs::FileExists(scrambled)) {
        // The scrambled file is never unscrambled where it lies: a working copy in the
        // temporary folder is read, and removed again on every path.
        IO::WorkingCopy copy;
        read = copy.Create(scrambled) && IO::ReadDiskFile(copy.Path(), text);
    } else {
        name = folder + "Preference.xml";
        read = IO::ReadDiskFile(name, text);
    }
    if (!read) {
        Debug::DebugManager::Log("SettingManager: settings file not found.(" + name + ")\n");
        return false;
    }
    try {
        ReadSettings(text, *this);
    } catch (const std::exception& e) {
        Debug::DebugManager::Log("SettingManager: settings file read failed.(" + name + ": " + e.what() + ")\n");
        return false;
    }
    return true;
}

}  // namespace Setting
