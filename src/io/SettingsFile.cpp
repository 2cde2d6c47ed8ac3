#include "io/SettingsFile.h"

#include <exception>
#include <string>
#include <utility>

#include "debug/DebugManager.h"
#include "io/FileManager.h"
#include "io/Scrambler.h"
#include "platform/fs/FileSystem.h"
#include "setting/SettingManager.h"

namespace IO {
namespace {

// Largest window side and frame rate a game may ask for: beyond them no device makes its render
// targets, and the frame timer's period rounds to nothing.
constexpr int MaxWindowSide = 8192;
constexpr int MaxGameFps = 1000;
constexpr int FallbackWidth = 1024;
constexpr int FallbackHeight = 576;
constexpr int FallbackFps = 60;

// The per-user folder's names become path components: one that could climb out of the folder or
// hide in it is refused.
bool IsSafeFolderName(const std::string& name)
{
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && (name.empty() || name[0] != '.');
}

void RefuseUnsafeValues(Setting::SystemSetting& system, const std::string& file)
{
    const std::pair<const char*, std::string*> names[] = {
        {"CompanyName", &system.companyName}, {"ProductName", &system.productName}, {"DiskName", &system.diskName}};
    for (const auto& [key, value] : names) {
        if (IsSafeFolderName(*value)) continue;
        Debug::DebugManager::Log("SettingManager: " + std::string(key) + " \"" + *value +
                                 "\" refused, a folder name may not hold '/', '\\' or '..' nor begin with '.'; "
                                 "the default is used.(" + file + ")\n");
        value->clear();
    }
}

// The window size and frame rate every reader takes from the settings (the device, the frame
// clock, the movies, the effects): checked here once, whatever the file held or failed to hold.
// A side of 0 or less has no pixels, one beyond the largest no device makes its render targets
// for; a rate of 0 or less never makes a frame due, one beyond the largest rounds the frame
// timer's period to nothing.
void RefuseUnusableFrameValues(Setting::SystemSetting& system, const std::string& file)
{
    Setting::SettingSize& size = system.window.size;
    const auto usableSide = [](int side) { return side >= 1 && side <= MaxWindowSide; };
    if (!usableSide(size.width) || !usableSide(size.height)) {
        Debug::DebugManager::Log("SettingManager: window size " + std::to_string(size.width) + " x " +
                                 std::to_string(size.height) + " refused, a side is 1 to " + std::to_string(MaxWindowSide) +
                                 "; using " + std::to_string(FallbackWidth) + " x " + std::to_string(FallbackHeight) +
                                 ".(" + file + ")\n");
        size.width = FallbackWidth;
        size.height = FallbackHeight;
    }
    if (system.gameFps < 1 || system.gameFps > MaxGameFps) {
        Debug::DebugManager::Log("SettingManager: GameFps " + std::to_string(system.gameFps) + " refused, it is 1 to " +
                                 std::to_string(MaxGameFps) + "; using " + std::to_string(FallbackFps) + ".(" + file +
                                 ")\n");
        system.gameFps = FallbackFps;
    }
}

}  // namespace


bool LoadSettings(Setting::SettingManager& settings)
{
    std::string name = "no settings file";
    // Whatever was read, also before a failure or without a file, leaves a usable window size and
    // frame rate.
    struct FrameCheck {
        Setting::SettingManager& settings;
        const std::string& name;
        ~FrameCheck() { RefuseUnusableFrameValues(settings.system, name); }
    } frameCheck{settings, name};
    const FileManager* files = FileManager::GetInstance();
    if (files == nullptr) {
        Debug::DebugManager::Log("SettingManager: no file manager.\n");
        return false;
    }
    std::string folder = files->GetPath(FileManager::Executable);
    std::string scrambled = folder + "pf.dat";
    name = scrambled;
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
        settings.readFailure = Platform::Fs::ToPosixPath(name) + ": not found";
        return false;
    }
    // Whatever was read, also before a failure, is checked.
    struct Check {
        Setting::SettingManager& settings;
        const std::string& name;
        ~Check() { RefuseUnsafeValues(settings.system, name); }
    } check{settings, name};
    std::string why;
    try {
        Setting::ReadSettings(text, settings);
        return true;
    } catch (const std::exception& e) {
        why = e.what();
    }
    // The same words for the log and for the player: the file, the element, what was wrong.
    settings.readFailure = Platform::Fs::ToPosixPath(name) + ": " + why;
    Debug::DebugManager::Log("SettingManager: settings file read failed.(" + name + ": " + why + ")\n");
    return false;
}

}  // namespace IO
