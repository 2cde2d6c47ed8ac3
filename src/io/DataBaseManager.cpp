#include "io/DataBaseManager.h"

#include <cstdint>
#include <vector>

#include "debug/DebugManager.h"
#include "io/FileManager.h"
#include "platform/fs/FileSystem.h"
#include "setting/SettingManager.h"

namespace IO {
namespace {

Setting::SystemSetting System()
{
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    return settings != nullptr ? settings->system : Setting::SystemSetting{};
}

std::string Folder(int kind)
{
    const FileManager* files = FileManager::GetInstance();
    return files != nullptr ? files->GetPath(kind) : std::string();
}

}  // namespace

DataBaseManager::~DataBaseManager() { Close(); }

std::string DataBaseManager::GetSaveDbPath() const
{
    return Folder(FileManager::UserData) + (System().saveDataCrypt != 0 ? ScrambledSaveDbFileName : SaveDbFileName);
}

bool DataBaseManager::SaveDbExists() const { return Platform::Fs::FileExists(GetSaveDbPath()); }

bool DataBaseManager::CopyShippedSaveDb(const std::string& destination)
{
    if (Platform::Fs::FileExists(destination)) return false;
    const std::string source =
        Folder(FileManager::Executable) + (System().saveDataCrypt != 0 ? ScrambledSaveDbFileName : SaveDbFileName);
    std::vector<std::uint8_t> bytes;
    // An empty or unreadable shipped file is no save database: copying it would leave a file that
    // later runs take for the player's saves.
    if (!Platform::Fs::ReadWholeFile(source, bytes) || bytes.empty()) return false;
    return Platform::Fs::ReplaceWholeFile(Platform::Fs::ResolveForWrite(destination), bytes.data(), bytes.size());
}

bool DataBaseManager::OpenGameDb()
{
    std::string path;
    if (System().gameDataCrypt != 0) {
        if (gameWorkingCopy_.Create(Folder(FileManager::Executable) + ScrambledGameDbFileName))
            path = Platform::Fs::ResolveForRead(gameWorkingCopy_.Path());
    } else {
        path = Platform::Fs::ResolveForRead(Folder(FileManager::Executable) + GameDbFileName);
    }
    // Read only, and never created: a missing game database is a failure, not an empty file.
    if (path.empty() || !gameDb_.OpenReadOnly(path)) {
        Debug::DebugManager::Log("open game db error");
        return false;
    }
    return true;
}

bool DataBaseManager::OpenSaveDb()
{
    const std::string userFile = GetSaveDbPath();
    if (!Platform::Fs::FileExists(userFile) && !CopyShippedSaveDb(userFile)) {
        // Opening now would create an empty database that the next run takes for the player's.
        Debug::DebugManager::Log("copy save db error");
        Debug::DebugManager::Log("open save db error");
        return false;
    }
    std::string path;
    if (System().saveDataCrypt != 0) {
        if (saveWorkingCopy_.Create(userFile)) {
            saveDbPath_ = userFile;
            path = Platform::Fs::ResolveForRead(saveWorkingCopy_.Path());
        }
    } else {
        path = Platform::Fs::ResolveForRead(userFile);
    }
    if (path.empty() || !saveDb_.Open(path)) {
        Debug::DebugManager::Log("open save db error");
        return false;
    }
    return true;
}

bool DataBaseManager::OpenHistoryDb()
{
    if (!historyDb_.Open(":memory:")) {
        Debug::DebugManager::Log("open history db error");
        return false;
    }
    if (!historyDb_.BackupFrom(saveDb_)) {
        Debug::DebugManager::Log("backup error.");
        return false;
    }
    return true;
}

bool DataBaseManager::WriteBackSaveDb()
{
    if (saveWorkingCopy_.Path().empty() || saveDbPath_.empty()) return false;
    std::vector<std::uint8_t> bytes;
    if (!Platform::Fs::ReadWholeFile(saveWorkingCopy_.Path(), bytes) || bytes.empty()) return false;
    InvertBytes(bytes.data(), bytes.size());
    // A new scrambled file beside the old one, flushed, then renamed over it: a crash leaves the
    // old or the new save database, never a half-written or unscrambled one.
    return Platform::Fs::ReplaceWholeFile(Platform::Fs::ResolveForWrite(saveDbPath_), bytes.data(), bytes.size());
}

bool DataBaseManager::CommitSaveDb()
{
    if (System().saveDataCrypt == 0) return true;
    return WriteBackSaveDb();
}

void DataBaseManager::Close()
{
    gameDb_.Close();
    saveDb_.Close();
    historyDb_.Close();
    gameWorkingCopy_.Remove();
    if (!saveWorkingCopy_.Path().empty()) {
        if (!WriteBackSaveDb()) Debug::DebugManager::Log("write save db error");
        saveWorkingCopy_.Remove();
        saveDbPath_.clear();
    }
}

}  // namespace IO
