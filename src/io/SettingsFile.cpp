#include "io/SettingsFile.h"

#include <exception>

#include <boost/archive/archive_exception.hpp>

#include "debug/DebugManager.h"
#include "io/FileManager.h"
#include "io/Scrambler.h"
#include "platform/fs/FileSystem.h"
#include "setting/SettingManager.h"

namespace IO {

bool LoadSettings(Setting::SettingManager& settings)
{
    const FileManager* files = FileManager::GetInstance();
    if (files == nullptr) {
        Debug::DebugManager::Log("SettingManager: no file manager.\n");
        return false;
    }
    std::string folder = files->GetPath(FileManager::Executable);
    std::string scrambled = folder + "pf.dat";
    std::string name = scrambled;
    std::string text;
    bool read = false;
    if (Platform::Fs::FileExists(scrambled)) {
        // The scrambled file is never unscrambled where it lies: a working copy in the
        // temporary folder is read, and removed again on every path.
        WorkingCopy copy;
        read = copy.Create(scrambled) && ReadDiskFile(copy.Path(), text);
    } else {
        name = folder + "Preference.xml";
        read = ReadDiskFile(name, text);
    }
    if (!read) {
        Debug::DebugManager::Log("SettingManager: settings file not found.(" + name + ")\n");
        return false;
    }
    try {
        Setting::ReadSettings(text, settings);
    } catch (const boost::archive::archive_exception& e) {
        // The text is read from memory: a stream error there means the text ran out, and the
        // system error number the archive adds to its message is some earlier call's.
        const std::string why = e.code == boost::archive::archive_exception::input_stream_error
                                    ? "the text ends before the settings do"
                                    : e.what();
        Debug::DebugManager::Log("SettingManager: settings file read failed.(" + name + ": " + why + ")\n");
        return false;
    } catch (const std::exception& e) {
        Debug::DebugManager::Log("SettingManager: settings file read failed.(" + name + ": " + e.what() + ")\n");
        return false;
    }
    return true;
}

}  // namespace IO
