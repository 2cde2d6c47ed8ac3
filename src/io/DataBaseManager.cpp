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

bool DataBaseManager::CopyShippedSaveDb(const std::string& destination, const StartSetWriter& writeStartSet)
{
    const auto step = [](const char* name) {
        if (firstRunStepForTesting) firstRunStepForTesting(name);
    };
    if (Platform::Fs::FileExists(destination)) return false;
    const bool scrambled = System().saveDataCrypt != 0;
    const std::string source = Folder(FileManager::Executable) + (scrambled ? ScrambledSaveDbFileName : SaveDbFileName);
    std::vector<std::uint8_t> bytes;
    // An empty or unreadable shipped file is no save database: copying it would leave a file that
    // later runs take for the player's saves.
    if (!Platform::Fs::ReadWholeFile(source, bytes) || bytes.empty()) {
        const bool empty = bytes.empty() && Platform::Fs::FileExists(source);
        Debug::DebugManager::Log("copy save db error: " + source + ": " +
                                 (empty ? std::string("the file is empty") : Platform::Fs::LastErrorText()));
        return false;
    }
    step("read");
    if (scrambled) InvertBytes(bytes.data(), bytes.size());

    // A plain file is made beside the destination and renamed into place; a scrambled one is
    // made in the temporary folder, as every plain working copy is, and its scrambled image is
    // what goes into place.
    const std::string staging = scrambled ? CreateTempFile() : ToWindowsPath(Platform::Fs::CreateFileBeside(destination));
    bool ok = !staging.empty() && Platform::Fs::WriteWholeFile(staging, bytes.data(), bytes.size());
    std::string failure = ok ? std::string() : Platform::Fs::LastErrorText();
    if (ok) {
        step("staged");
        SQLite::Connection db;
        ok = db.Open(Platform::Fs::ResolveForWrite(staging));
        if (!ok) {
            failure = db.OpenError();
        } else if (writeStartSet && !writeStartSet(db)) {
            ok = false;
            failure = "the start set could not be written";
            if (!db.LastFailure().empty()) failure += ": " + db.LastFailure();
        }
        if (ok) step("written");
        db.Close();
    }
    if (ok) {
        step("closed");
        if (scrambled) {
            ok = Platform::Fs::ReadWholeFile(staging, bytes);
            if (ok) {
                InvertBytes(bytes.data(), bytes.size());
                ok = Platform::Fs::CreateWholeFile(Platform::Fs::ResolveForWrite(destination), bytes.data(), bytes.size());
            }
        } else {
            ok = Platform::Fs::InstallFile(staging, destination);
        }
        if (!ok) failure = Platform::Fs::LastErrorText();
    }
    if (!staging.empty() && !(ok && !scrambled)) {
        Platform::Fs::RemoveFile(staging);
        Platform::Fs::RemoveFile(staging + "-journal");
    }
    if (!ok) {
        Debug::DebugManager::Log("copy save db error: " + destination + ": " + failure);
        return false;
    }
    step("installed");
    return true;
}

void DataBaseManager::RemoveStagingLeftovers(const std::string& userFile) const
{
    const std::size_t slash = userFile.rfind('\\');
    if (slash == std::string::npos) return;
    const std::string folder = userFile.substr(0, slash + 1);
    const std::string prefix = userFile.substr(slash + 1) + ".QVe";
    for (const std::string& name : Platform::Fs::ListFiles(folder)) {
        if (name.compare(0, prefix.size(), prefix) == 0) Platform::Fs::RemoveFile(folder + name);
    }
}

bool DataBaseManager::OpenGameDb()
{
    const bool scrambled = System().gameDataCrypt != 0;
    const std::string file = Folder(FileManager::Executable) + (scrambled ? ScrambledGameDbFileName : GameDbFileName);
    std::string path;
    if (scrambled) {
        if (gameWorkingCopy_.Create(file)) path = Platform::Fs::ResolveForRead(gameWorkingCopy_.Path());
    } else {
        path = Platform::Fs::ResolveForRead(file);
    }
    std::string failure = path.empty() ? Platform::Fs::LastErrorText() : std::string();
    // Read only, and never created: a missing game database is a failure, not an empty file.
    if (!path.empty()) {
        if (!gameDb_.OpenReadOnly(path)) {
            failure = gameDb_.OpenError();
        } else if (!gameDb_.Execute("SELECT count(*) FROM sqlite_master")) {
            // SQLite opens any file; the first read tells whether it is a database.
            failure = gameDb_.LastFailure();
            gameDb_.Close();
        }
    }
    if (!gameDb_.IsOpen()) {
        Debug::DebugManager::Log("open game db error: " + file + ": " + failure);
        gameWorkingCopy_.Remove();
        return false;
    }
    return true;
}

bool DataBaseManager::OpenSaveDb(const StartSetWriter& writeStartSet)
{
    const std::string userFile = GetSaveDbPath();
    RemoveStagingLeftovers(userFile);
    if (!Platform::Fs::FileExists(userFile) && !CopyShippedSaveDb(userFile, writeStartSet)) {
        // Opening now would create an empty database that the next run takes for the player's.
        Debug::DebugManager::Log("open save db error: " + userFile + ": no save database could be made");
        return false;
    }
    std::string path;
    if (System().saveDataCrypt != 0) {
        if (saveWorkingCopy_.Create(userFile)) {
            // Written back to the file as it is named on disk.
            saveDbPath_ = ToWindowsPath(Platform::Fs::ResolveForRead(userFile));
            path = Platform::Fs::ResolveForRead(saveWorkingCopy_.Path());
        }
    } else {
        path = Platform::Fs::ResolveForRead(userFile);
    }
    if (path.empty() || !saveDb_.Open(path)) {
        Debug::DebugManager::Log("open save db error: " + userFile + ": " +
                                 (path.empty() ? Platform::Fs::LastErrorText() : saveDb_.OpenError()));
        return false;
    }
    // SQLite falls back to reading a file it may not write: say so now, not at shutdown.
    if (saveDb_.IsReadOnly()) {
        Platform::Fs::CanWrite(path);
        Debug::DebugManager::Log("save db is read only, nothing of this run will be kept: " + userFile + ": " +
                                 Platform::Fs::LastErrorText());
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
    if (!Platform::Fs::ReadWholeFile(saveWorkingCopy_.Path(), bytes) || bytes.empty()) {
        Debug::DebugManager::Log("write save db error: " + saveWorkingCopy_.Path() + ": " +
                                 (bytes.empty() ? std::string("the working copy is empty") : Platform::Fs::LastErrorText()));
        return false;
    }
    InvertBytes(bytes.data(), bytes.size());
    // A new scrambled file beside the old one, flushed, then renamed over it: a crash leaves the
    // old or the new save database, never a half-written or unscrambled one.
    if (Platform::Fs::ReplaceWholeFile(Platform::Fs::ResolveForWrite(saveDbPath_), bytes.data(), bytes.size())) return true;
    Debug::DebugManager::Log("write save db error: " + saveDbPath_ + ": " + Platform::Fs::LastErrorText());
    return false;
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
        WriteBackSaveDb();
        saveWorkingCopy_.Remove();
        saveDbPath_.clear();
    }
}

}  // namespace IO
