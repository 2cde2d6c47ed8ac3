#include "io/DataBaseManager.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <vector>

#include "debug/DebugManager.h"
#include "io/FileManager.h"
#include "platform/fs/FileSystem.h"
#include "setting/SettingManager.h"
#include "utility/SharedConstants.h"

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

// SQLite's reason for the last failure on `db`, without the file name (the caller names the
// player's file, not a working copy).
std::string SQLiteReason(const SQLite::Connection& db)
{
    const std::string& failure = db.LastFailure();
    if (failure.empty()) return "the file cannot be read";
    const std::size_t colon = failure.find(": ");
    return colon == std::string::npos ? failure : failure.substr(colon + 2);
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
    std::string failure = staging.empty() && scrambled ? TempFileFailure() : std::string();
    bool ok = !staging.empty() && Platform::Fs::WriteWholeFile(staging, bytes.data(), bytes.size());
    if (!ok && failure.empty()) failure = Platform::Fs::LastErrorText();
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
        if (scrambled) RemoveTempFile(staging);
        else Platform::Fs::RemoveFile(staging);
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
    const std::string saveFile = userFile.substr(slash + 1);
    // The pictures of the quick slots: those slots are emptied at every end of a run, and no
    // screen shows their pictures.
    std::vector<std::string> quickPictures;
    for (int slot = FirstQuickSaveSlot; slot < QuickSaveSlotEnd; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "%02x", static_cast<unsigned>(slot));
        quickPictures.push_back(name + std::string(SaveImageNames::SlotExtension));
    }
    for (const std::string& name : Platform::Fs::ListFiles(folder)) {
        // What a killed write of the save file, the thumbnail or a slot picture left beside it:
        // the file's own name, ".QVe" and a unique ending.
        const std::size_t staging = name.find(".QVe");
        const std::string owner = staging == std::string::npos ? std::string() : name.substr(0, staging);
        const bool picture = owner.size() > SaveImageNames::SlotExtension.size() &&
                             owner.compare(owner.size() - SaveImageNames::SlotExtension.size(), std::string::npos,
                                           SaveImageNames::SlotExtension) == 0;
        const bool leftover = !owner.empty() && (owner == saveFile || owner == SaveImageNames::Thumbnail || picture);
        if (leftover || std::find(quickPictures.begin(), quickPictures.end(), name) != quickPictures.end())
            Platform::Fs::RemoveFile(folder + name);
    }
}

bool DataBaseManager::OpenGameDb()
{
    const bool scrambled = System().gameDataCrypt != 0;
    const std::string file = Folder(FileManager::Executable) + (scrambled ? ScrambledGameDbFileName : GameDbFileName);
    std::string path;
    std::string failure;
    if (scrambled) {
        if (gameWorkingCopy_.Create(file)) path = Platform::Fs::ResolveForRead(gameWorkingCopy_.Path());
        else failure = gameWorkingCopy_.Failure();
    } else {
        path = Platform::Fs::ResolveForRead(file);
        if (path.empty()) failure = Platform::Fs::LastErrorText();
    }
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
    damagedSaveDbKeptAs_.clear();
    if (!MakeSaveDbIfMissing(userFile, writeStartSet)) return false;
    std::string damage = OversizedSaveDb(userFile);
    if (damage.empty()) {
        if (!OpenSaveFile(userFile)) return false;
        damage = SaveDbDamage(userFile);
    }
    if (damage.empty()) {
        UseRollbackJournal(userFile);
        return true;
    }

    // A damaged file would refuse every save for good: it goes aside, under a dated name, and the
    // saves start anew as on a first run.
    CloseSaveFile();
    const std::string anew = KeepDamagedAside(userFile, damage);
    if (anew.empty() || !MakeSaveDbIfMissing(anew, writeStartSet) || !OpenSaveFile(userFile)) return false;
    UseRollbackJournal(userFile);
    return true;
}

std::string DataBaseManager::KeepDamagedAside(const std::string& userFile, const std::string& damage)
{
    // The player may have moved the saves elsewhere and left a link: the file it leads to goes
    // aside and is made anew, and the link stays.
    std::string target = userFile;
    std::error_code error;
    const std::filesystem::path disk(Platform::Fs::ResolveForWrite(userFile));
    if (std::filesystem::is_symlink(disk, error)) {
        const std::filesystem::path file = std::filesystem::canonical(disk, error);
        if (!error) target = file.string();
    }
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    if (gmtime_r(&now, &utc) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = target + ".damaged-" + stamp;
    bool moved = Platform::Fs::RenameNoReplace(target, aside);
    // The reason of the rename itself, before the look for a free name asks the disk again.
    std::string reason = moved ? std::string() : Platform::Fs::LastErrorText();
    for (int n = 2; !moved && n < 100 && Platform::Fs::FileExists(aside); ++n) {
        aside = target + ".damaged-" + stamp + "-" + std::to_string(n);
        moved = Platform::Fs::RenameNoReplace(target, aside);
        if (!moved) reason = Platform::Fs::LastErrorText();
    }
    if (!moved) {
        Debug::DebugManager::Log("save db damaged: " + userFile + ": " + damage + "; it could not be kept aside: " + reason);
        return {};
    }
    damagedSaveDbKeptAs_ = Platform::Fs::ToPosixPath(aside);
    Debug::DebugManager::Log("save db damaged: " + userFile + ": " + damage + "; kept as " + damagedSaveDbKeptAs_ +
                             ", a new save database is started");
    return target;
}

bool DataBaseManager::MakeSaveDbIfMissing(const std::string& userFile, const StartSetWriter& writeStartSet)
{
    if (Platform::Fs::FileExists(userFile)) return true;
    // Not a missing file: no copy may take the folder's place.
    if (Platform::Fs::DirectoryExists(userFile)) {
        Debug::DebugManager::Log("open save db error: " + userFile + ": " + std::strerror(EISDIR));
        return false;
    }
    if (CopyShippedSaveDb(userFile, writeStartSet)) return true;
    // Opening now would create an empty database that the next run takes for the player's.
    Debug::DebugManager::Log("open save db error: " + userFile + ": no save database could be made");
    return false;
}

bool DataBaseManager::OpenSaveFile(const std::string& userFile)
{
    std::string path;
    std::string failure;
    if (System().saveDataCrypt != 0) {
        if (saveWorkingCopy_.Create(userFile)) {
            // Written back to the file as it is named on disk.
            saveDbPath_ = ToWindowsPath(Platform::Fs::ResolveForRead(userFile));
            path = Platform::Fs::ResolveForRead(saveWorkingCopy_.Path());
        } else {
            failure = saveWorkingCopy_.Failure();
        }
    } else {
        path = Platform::Fs::ResolveForRead(userFile);
        if (path.empty()) failure = Platform::Fs::LastErrorText();
    }
    if (path.empty() || !saveDb_.OpenAsData(path)) {
        Debug::DebugManager::Log("open save db error: " + userFile + ": " + (path.empty() ? failure : saveDb_.OpenError()));
        CloseSaveFile();
        return false;
    }
    // SQLite falls back to reading a file it may not write: say so now, not at shutdown.
    if (saveDb_.IsReadOnly()) {
        Platform::Fs::CanWrite(path);
        Debug::DebugManager::Log("save db is read only, nothing of this run will be kept: " + userFile + ": " +
                                 Platform::Fs::LastErrorText());
    }
    storedChanges_ = saveDb_.TotalChanges();
    return true;
}

void DataBaseManager::CloseSaveFile()
{
    saveDb_.Close();
    saveWorkingCopy_.Remove();
    saveDbPath_.clear();
}

std::string DataBaseManager::SaveDbDamage(const std::string& userFile)
{
    // SQLite opens any file; reading tells whether it is a database, whole, with the save tables.
    // A file that cannot be read now (locked by another program, a failing disk) is not damaged:
    // it stays where it is, and what could not be read is not written back (its readers refuse).
    const auto unreadable = [&] {
        if (saveDb_.LastFailureIsDamage()) return SQLiteReason(saveDb_);
        Debug::DebugManager::Log("save db could not be read: " + userFile + ": " + SQLiteReason(saveDb_) +
                                 "; what it holds is kept, and this run keeps only what it could read");
        return std::string();
    };
    auto check = saveDb_.Prepare("PRAGMA quick_check");
    if (!check || !check->StepRow()) return unreadable();
    const std::string verdict = check->ColumnText(0);
    check.reset();
    if (verdict != "ok") return "the file is damaged (" + verdict + ")";
    // Every table a writer uses, each a table (a view in its place is no table): without one,
    // every save would fail for good.
    auto tables = saveDb_.Prepare("SELECT lower(name) FROM sqlite_master WHERE type = 'table'");
    if (!tables) return unreadable();
    std::set<std::string> present;
    int rc;
    while ((rc = tables->Step()) == SQLITE_ROW) present.insert(tables->ColumnText(0));
    if (rc != SQLITE_DONE) return unreadable();
    std::string missing;
    for (const char* table : SaveTables) {
        if (present.count(table) == 0) missing += (missing.empty() ? "" : ", ") + std::string(table);
    }
    if (!missing.empty()) return "the file holds no save table " + missing;
    return {};
}

std::string DataBaseManager::OversizedSaveDb(const std::string& userFile) const
{
    Platform::Fs::FileStamp stamp;
    if (System().saveDataCrypt == 0 || !Platform::Fs::StampOf(userFile, stamp) || stamp.size <= MaxScrambledSaveBytes)
        return {};
    return "the file is larger than any save (" + std::to_string(stamp.size) + " bytes, at most " +
           std::to_string(MaxScrambledSaveBytes) + ")";
}

void DataBaseManager::UseRollbackJournal(const std::string& userFile)
{
    // A file left in WAL mode (by a tool) keeps its writes in a side file: beside a working copy
    // they would never reach the player's file.
    auto mode = saveDb_.Prepare("PRAGMA journal_mode = DELETE");
    if (mode && mode->StepRow() && mode->ColumnText(0) == "delete") return;
    // A file that cannot be read now was reported by the damage check already.
    if (saveDb_.IsReadOnly() || (saveDb_.ErrorCode() & 0xFF) == SQLITE_BUSY) return;
    Debug::DebugManager::Log("save db journal error: " + userFile + ": " + SQLiteReason(saveDb_));
}

bool DataBaseManager::OpenHistoryDb()
{
    // A copy of the save database: its triggers and views no more run here than there.
    if (!historyDb_.OpenAsData(":memory:")) {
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
    const long long changes = saveDb_.TotalChanges();
    std::vector<std::uint8_t> bytes;
    if (!Platform::Fs::ReadWholeFile(saveWorkingCopy_.Path(), bytes) || bytes.empty()) {
        Debug::DebugManager::Log("write save db error: " + saveWorkingCopy_.Path() + ": " +
                                 (bytes.empty() ? std::string("the working copy is empty") : Platform::Fs::LastErrorText()));
        return false;
    }
    InvertBytes(bytes.data(), bytes.size());
    if (writeBackFailsForTesting && writeBackFailsForTesting()) {
        Debug::DebugManager::Log("write save db error: " + saveDbPath_ + ": refused by the test");
        return false;
    }
    // A new scrambled file beside the old one, flushed, then renamed over it: a crash leaves the
    // old or the new save database, never a half-written or unscrambled one.
    if (Platform::Fs::ReplaceWholeFile(Platform::Fs::ResolveForWrite(saveDbPath_), bytes.data(), bytes.size())) {
        storedChanges_ = changes;
        return true;
    }
    Debug::DebugManager::Log("write save db error: " + saveDbPath_ + ": " + Platform::Fs::LastErrorText());
    return false;
}

bool DataBaseManager::CommitSaveDb()
{
    if (System().saveDataCrypt == 0) return true;
    // The file holds the database as it stands: written again, it would only be worn.
    if (saveDb_.IsOpen() && saveDb_.TotalChanges() == storedChanges_ && !saveDbPath_.empty()) return true;
    return WriteBackSaveDb();
}

std::string DataBaseManager::SaveDbFailure() const
{
    std::string failure = saveDb_.LastFailure();
    if (saveWorkingCopy_.Path().empty() || saveDbPath_.empty()) return failure;
    const std::string copy = Platform::Fs::ResolveForRead(saveWorkingCopy_.Path());
    if (!copy.empty() && failure.compare(0, copy.size(), copy) == 0) failure.replace(0, copy.size(), saveDbPath_);
    return failure;
}

bool DataBaseManager::RevertSaveDb()
{
    if (System().saveDataCrypt == 0 || saveDbPath_.empty() || !saveDb_.IsOpen()) return false;
    // Read into memory: a write-back fails mostly for want of room, and a working copy in the
    // temporary folder (often on the same disk) would want room again.
    std::vector<std::uint8_t> bytes;
    SQLite::Connection stored;
    std::string failure;
    if (!Platform::Fs::ReadWholeFile(saveDbPath_, bytes) || bytes.empty()) {
        failure = bytes.empty() && Platform::Fs::FileExists(saveDbPath_) ? "the file is empty" : Platform::Fs::LastErrorText();
    } else {
        InvertBytes(bytes.data(), bytes.size());
        if (!stored.OpenImage(bytes)) failure = stored.OpenError();
        else if (!saveDb_.BackupFrom(stored)) failure = saveDb_.ErrorMessage();
    }
    if (!failure.empty()) {
        Debug::DebugManager::Log("revert save db error: " + saveDbPath_ + ": " + failure);
        return false;
    }
    storedChanges_ = saveDb_.TotalChanges();
    return true;
}

void DataBaseManager::Close()
{
    // The file is written at the end only when it does not hold the database as it stands.
    const bool changed = !saveDb_.IsOpen() || saveDb_.TotalChanges() != storedChanges_;
    gameDb_.Close();
    saveDb_.Close();
    historyDb_.Close();
    gameWorkingCopy_.Remove();
    if (!saveWorkingCopy_.Path().empty()) {
        if (changed) WriteBackSaveDb();
        saveWorkingCopy_.Remove();
        saveDbPath_.clear();
    }
}

}  // namespace IO
