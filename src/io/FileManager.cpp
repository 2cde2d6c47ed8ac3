/*
 * Works out the engine's folders from where the program lies and from the settings, and screens
 * every read of a file under the game folder. The constructor converts the given POSIX locations
 * into backslash form once. GetPath maps a kind number to a stored folder, or to the base folder
 * plus a fixed sub-folder. The per-user folder is instead built level by level on each call from
 * the System settings. RefusesGamePath sits in front of ReadDiskFile and ResolveDiskPath, so a
 * name escaping the game folder is logged and treated as missing.
 */
#include "io/FileManager.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/fs/FileSystem.h"
#include "platform/system/SystemFolders.h"
#include "debug/DebugManager.h"
#include "log/Printable.h"
#include "setting/SettingManager.h"
#include "utility/ResourceName.h"

namespace IO {
namespace {

// Indexed by PathKind; the entries for Executable, UserData and Temp are never read, because
// GetPath answers those kinds from stored folders.
constexpr const char* SubFolders[12] = {
    "", "Module", "Resource", "Resource\\Movie", "Resource\\Object", "Resource\\Scenario",
    "Resource\\Sound", "Resource\\Texture", "", "", "", "Resource\\Layout",
};

std::string StripTrailingBackslashes(std::string text)
{
    while (!text.empty() && text.back() == '\\') text.pop_back();
    return text;
}

// The drive and directory parts of a file path: everything up to and including the last backslash.
std::string DirectoryOf(const std::string& path)
{
    std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// One level below `folder` (which ends in a backslash). A level that exists in another letter
// case is used under its name on disk, since writes go to the exact name; a missing level is
// created. A creation failure is not checked here: the file operation that follows reports it
// in its own words.
std::string Descend(const std::string& folder, const std::string& level)
{
    const std::string wanted = folder + level;
    if (Platform::Fs::DirectoryExists(wanted)) return ToWindowsPath(Platform::Fs::ResolveForRead(wanted));
    Platform::Fs::CreateDirectory(wanted);
    return wanted;
}

}  // namespace

std::string ToWindowsPath(const std::string& posixPath)
{
    std::string path = posixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string WithOneTrailingBackslash(std::string folder) { return StripTrailingBackslashes(std::move(folder)) + "\\"; }

FileManager::FileManager()
    : FileManager(Locations{Platform::GetProgramPath(), Platform::GetUserDataRootPath(), Platform::GetTempFolderPath()})
{
}

FileManager::FileManager(const Locations& locations)
{
    std::string program = ToWindowsPath(locations.programPath);
    // For a program "/opt/g/Bin/run": the text "\opt\g\Bin\run" gives directory "\opt\g\Bin",
    // executable folder "\opt\g\Bin\", parent "\opt\g" and base "\opt\g\".
    std::string directory = StripTrailingBackslashes(DirectoryOf(program));
    executableFolder_ = directory + "\\";
    std::size_t last = directory.rfind('\\');
    // A directory with no backslash left in it gives an empty parent, so the base folder becomes a
    // lone backslash.
    std::string parent = last == std::string::npos ? std::string() : directory.substr(0, last);
    baseFolder_ = WithOneTrailingBackslash(parent);
    tempFolder_ = WithOneTrailingBackslash(ToWindowsPath(locations.tempFolder));
    userDataRoot_ = StripTrailingBackslashes(ToWindowsPath(locations.userDataRoot));
}

FileManager::~FileManager() = default;

std::string FileManager::GetPath(int kind) const
{
    if (kind < Root || kind > Layout) throw std::invalid_argument("FileManager: invalid path kind");
    switch (kind) {
    case Executable: return GetExecutableFolder();
    case UserData: return GetUserDataFolder();
    case Temp: return GetTempFolder();
    // Texture (7) gives the base + "Resource\Texture\"; Root (0) gives the base folder itself,
    // since its sub-folder text is empty.
    default: return WithOneTrailingBackslash(baseFolder_ + SubFolders[kind]);
    }
}

std::string FormatVersionFolder(int version)
{
    char text[64];
    // Version 120 prints as "1.2" and 200 as "2.0".
    std::snprintf(text, sizeof(text), "%1.1lf", version / 100.0);
    return text;
}

std::string FileManager::GetUserDataFolder() const
{
    Setting::SystemSetting system;
    // Without a settings manager, the default-constructed System settings are used.
    if (const Setting::SettingManager* settings = Setting::SettingManager::GetInstance()) system = settings->system;

    std::string folder = userDataRoot_ + "\\";
    folder = Descend(folder, system.companyName) + "\\";
    folder = Descend(folder, system.productName) + "\\";
    folder = Descend(folder, FormatVersionFolder(system.version)) + "\\";
    // The disk level is added only when a disk name is set; without one the path stops at the
    // version level.
    if (!system.diskName.empty()) folder = Descend(folder, system.diskName) + "\\";
    return folder;
}

bool RefusesGamePath(const std::string& path)
{
    const FileManager* files = FileManager::GetInstance();
    if (files == nullptr) return false;
    const std::string& base = files->GetBaseFolder();
    // The prefix test is an exact byte comparison, so only names that start with the base folder
    // as stored are checked; every other name passes.
    if (base.empty() || path.size() < base.size() || path.compare(0, base.size(), base) != 0) return false;
    const std::string why = Utility::WhyNotAResourceName(std::string_view(path).substr(base.size()));
    if (why.empty()) return false;
    // The name as far as it can be shown on one line.
    Debug::DebugManager::Log("file name refused: it " + why + "(" + Logging::Printable(path, 512) + ")");
    return true;
}

bool ReadDiskFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    if (RefusesGamePath(path)) {
        // A refused name also empties the output, so the caller never sees stale bytes from an
        // earlier use of the buffer.
        bytes.clear();
        return false;
    }
    return Platform::Fs::ReadWholeFile(path, bytes);
}

bool ReadDiskFile(const std::string& path, std::string& bytes)
{
    if (RefusesGamePath(path)) {
        bytes.clear();
        return false;
    }
    return Platform::Fs::ReadWholeFile(path, bytes);
}

std::string ResolveDiskPath(const std::string& path)
{
    // An empty result stands both for a refused name and for a missing file.
    return RefusesGamePath(path) ? std::string() : Platform::Fs::ResolveForRead(path);
}

}  // namespace IO
