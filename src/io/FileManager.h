#pragma once

// Where the engine's files live.
//
// Path convention: every folder this manager returns is a Windows-style text that ends in exactly
// one backslash, and callers append names with backslashes ("Character\\" + name). On this
// platform the base folder is the absolute path of the parent of the program's folder written
// with backslashes (a program /home/me/game/System/zandrel gives "\home\me\game\"). Such names
// are never handed to the C library directly: every open goes through Platform::Fs, which turns
// backslashes into '/' and matches each component case-insensitively when reading. Use
// IO::ReadDiskFile to read one whole, or IO::ResolveDiskPath for a library that opens the file
// itself.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "utility/Singleton.h"

namespace IO {

class FileManager : public Utility::Singleton<FileManager> {
public:
    // The folder kinds; GetPath takes them as a plain integer.
    enum PathKind : int {
        Root = 0,
        Module = 1,
        Resource = 2,
        Movie = 3,
        Object = 4,
        Scenario = 5,
        Sound = 6,
        Texture = 7,
        Executable = 8,
        UserData = 9,
        Temp = 10,
        Layout = 11,
    };

    // Where the running process is: POSIX paths. Tests give their own.
    struct Locations {
        std::string programPath;   // the program file
        std::string userDataRoot;  // the per-user application-data folder
        std::string tempFolder;    // the temporary folder
    };

    FileManager();  // the running program's locations
    explicit FileManager(const Locations& locations);
    ~FileManager() override;

    // The folder of a kind; a kind outside 0..11 throws std::invalid_argument.
    std::string GetPath(int kind) const;
    std::string GetBaseFolder() const { return baseFolder_; }
    std::string GetExecutableFolder() const { return executableFolder_; }
    std::string GetTempFolder() const { return tempFolder_; }
    // The per-user folder from the System settings (company, product, version, disk), each level
    // created when missing. Computed anew on every call: ask only after the settings are loaded.
    std::string GetUserDataFolder() const;

    // Why this run may write nothing in the per-user folder (no lock keeps another copy of the
    // game from writing there too, and none would be noticed): the folder and the reason. Empty
    // while it may; set at start-up, before anything of the folder is read.
    const std::string& UserDataReadOnly() const { return userDataReadOnly_; }
    void MakeUserDataReadOnly(std::string why) { userDataReadOnly_ = std::move(why); }
    // The same of the running file manager; empty without one.
    static std::string UserDataReadOnlyOfRun()
    {
        const FileManager* files = GetInstance();
        return files != nullptr ? files->userDataReadOnly_ : std::string();
    }

private:
    std::string baseFolder_;
    std::string executableFolder_;
    std::string tempFolder_;
    std::string userDataRoot_;
    std::string userDataReadOnly_;
};

// A POSIX path written the engine's way (every '/' a backslash).
std::string ToWindowsPath(const std::string& posixPath);

// The folder text with trailing backslashes removed and exactly one appended.
std::string WithOneTrailingBackslash(std::string folder);

// Whether a name under the game's folder is refused, with a log line naming it: the part after
// the game's folder holds a control character, a ".." component or an empty component (an
// absolute name joined to a folder), so it could mean a file outside the folder the engine joined
// it to (see Utility::WhyNotAResourceName). Names outside the game's folder are not resources.
// Every read here, of the archives and of scripts asks this first.
bool RefusesGamePath(const std::string& path);

// Reads a whole file from disk by its Windows-style name.
bool ReadDiskFile(const std::string& path, std::vector<std::uint8_t>& bytes);
bool ReadDiskFile(const std::string& path, std::string& bytes);

// The POSIX path of the existing file or folder a Windows-style name means; empty when missing.
std::string ResolveDiskPath(const std::string& path);

// The version level of the per-user folder: version / 100.0 printed with one decimal.
std::string FormatVersionFolder(int version);

}  // namespace IO
