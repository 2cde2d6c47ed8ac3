#include "io/DataBaseManager.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <span>
#include <vector>

#include "debug/DebugManager.h"
#include "io/FileManager.h"
#include "io/SaveSchema.h"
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

// What a look at a database found.
struct Verdict {
    // Why it cannot serve as a save database; empty when it can.
    std::string damage;
    // Why it could not be read now (a lock, a failing disk): no damage.
    std::string unreadable;
    // A write of the file was cut off, and its rollback journal takes a connection that writes.
    bool needsRollback = false;
};

// Whether `db` can serve as a save database: a database, whole, with every table and column the
// engine's readers and writers use.
Verdict Judge(SQLite::Connection& db)
{
    Verdict verdict;
    const auto failed = [&] {
        if (db.LastFailureIsDamage()) {
            verdict.damage = SQLiteReason(db);
        } else {
            verdict.unreadable = SQLiteReason(db);
            verdict.needsRollback = sqlite3_extended_errcode(db.Handle()) == SQLITE_READONLY_ROLLBACK;
        }
        return verdict;
    };
    auto check = db.Prepare("PRAGMA quick_check");
    if (!check || !check->StepRow()) return failed();
    const std::string result = check->ColumnText(0);
    check.reset();
    if (result != "ok") {
        verdict.damage = "the file is damaged (" + result + ")";
        return verdict;
    }
    if (!SaveSchema::Fault(db, verdict.damage)) return failed();
    return verdict;
}

// Judge on a connection of its own that only reads the file at `path`; with `fileOnly` its own
// bytes alone, without the side files beside it.
Verdict Look(const std::string& path, bool fileOnly)
{
    SQLite::Connection look;
    if (look.OpenReadOnlyAsData(path, fileOnly)) return Judge(look);
    Verdict verdict;
    verdict.unreadable = look.OpenError();
    return verdict;
}

// What SQLite keeps beside a database file: a write-ahead log and its index, a rollback journal.
constexpr const char* SideFiles[] = {"-wal", "-shm", "-journal"};

bool Taken(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// `file` + `ending`, numbered when taken, such that no side file's name beside it is taken
// either; empty when none of 99 is free.
std::string FreeNameBeside(const std::string& file, const std::string& ending)
{
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    if (gmtime_r(&now, &utc) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    for (int n = 1; n < 100; ++n) {
        const std::string name = file + ending + stamp + (n > 1 ? "-" + std::to_string(n) : std::string());
        bool free = !Taken(name);
        for (const char* side : SideFiles) free = free && !Taken(name + side);
        if (free) return name;
    }
    return {};
}

// Moves the side files of `file` that exist (of `endings`) to `name` + the same ending; false,
// with the system's reason, when one could not be moved.
bool MoveSideFiles(const std::string& file, const std::string& name, std::span<const char* const> endings, std::string& reason)
{
    for (const char* ending : endings) {
        if (!Taken(file + ending)) continue;
        if (!Platform::Fs::RenameNoReplace(file + ending, name + ending)) {
            reason = file + ending + ": " + Platform::Fs::LastErrorText();
            return false;
        }
    }
    return true;
}

// The file SQLite works on for the per-user file (POSIX path): the one a link leads to, where
// SQLite keeps the side files too.
std::string FileOnDisk(const std::string& userFile)
{
    std::error_code error;
    const std::filesystem::path disk(Platform::Fs::ResolveForWrite(userFile));
    if (std::filesystem::is_symlink(disk, error)) {
        const std::filesystem::path file = std::filesystem::canonical(disk, error);
        if (!error) return file.string();
    }
    return disk.string();
}

// Why the save file cannot be written where it lies: the file, or its folder, where a plain
// file's journal and a scrambled file's replacement are made (a read-only file system, a file or
// folder the player may only read); empty when both can.
std::string WhyUnwritable(const std::string& userFile)
{
    const std::filesystem::path file = FileOnDisk(userFile);
    if (!Platform::Fs::CanWrite(file.string())) return "the file cannot be written: " + Platform::Fs::LastErrorText();
    const std::string folder = file.has_parent_path() ? file.parent_path().string() : ".";
    if (!Platform::Fs::CanWrite(folder)) return "the folder " + folder + " cannot be written: " + Platform::Fs::LastErrorText();
    return {};
}

// Whether the database file's header says that it keeps a write-ahead log.
bool HeaderSaysLog(const std::string& file)
{
    Platform::Fs::ReadOnlyFile in;
    std::uint8_t header[SQLite::LogModeHeaderBytes] = {};
    return in.Open(file) && SQLite::HeaderSaysLog(header, in.ReadAt(0, header, sizeof header));
}

// Whether SQLite would play the rollback journal beside `file` into it at its next read: the
// journal begins with SQLite's mark, which it writes only once the journal is whole on the disk
// (and zeroes once the write it served is done).
bool HotJournalBeside(const std::string& file)
{
    static constexpr std::uint8_t Mark[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    Platform::Fs::ReadOnlyFile in;
    std::uint8_t header[sizeof Mark] = {};
    return in.Open(file + "-journal") && in.ReadAt(0, header, sizeof header) == sizeof header &&
           std::memcmp(header, Mark, sizeof Mark) == 0;
}

// The change counter a database file's header holds (bytes 24-27); false when the file does not
// begin with SQLite's header.
bool ChangeCounter(const std::string& file, std::uint32_t& counter)
{
    static constexpr char Magic[] = "SQLite format 3";
    Platform::Fs::ReadOnlyFile in;
    std::uint8_t header[28] = {};
    if (!in.Open(file) || in.ReadAt(0, header, sizeof header) != sizeof header || std::memcmp(header, Magic, sizeof Magic) != 0)
        return false;
    counter = (std::uint32_t{header[24]} << 24) | (std::uint32_t{header[25]} << 16) | (std::uint32_t{header[26]} << 8) | header[27];
    return true;
}

// What playing side files into a copy of a save file showed.
struct Trial {
    // Why no copy could be tried (the temporary folder, a failing read); empty when it was.
    std::string failure;
    // Why the side files are not the file's own; empty when the copy came out a whole save
    // database of the file's own history.
    std::string notOwn;
};

// Plays the side files `endings` of `file` (a rollback journal, a write-ahead log) into a copy
// of it in the temporary folder, as SQLite would play them into the file, and judges the copy.
// A journal of the file's own writer, killed mid-write, puts back the file as it stood before
// that write: the copy is whole, and its change counter is the file's or one below it (each
// write moves it on by one). Another database's journal, or an older copy's, puts pages in that
// are no part of the file.
Trial TryOnCopy(const std::string& file, std::span<const char* const> endings)
{
    Trial trial;
    const std::string temp = CreateTempFile();
    if (temp.empty()) {
        trial.failure = TempFileFailure();
        return trial;
    }
    const std::string copy = Platform::Fs::ResolveForWrite(temp);
    std::error_code error;
    const auto copyOver = [&](const std::string& from, const std::string& to) {
        if (!std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error))
            trial.failure = "no copy of " + from + " could be made: " + error.message();
        return trial.failure.empty();
    };
    bool copied = copyOver(file, copy);
    for (const char* ending : endings) copied = copied && copyOver(file + ending, copy + ending);
    if (copied) {
        SQLite::Connection db;
        Verdict verdict;
        if (db.OpenAsData(copy)) verdict = Judge(db);
        else verdict.unreadable = db.OpenError();
        db.Close();
        std::uint32_t before = 0;
        std::uint32_t after = 0;
        if (!verdict.unreadable.empty()) {
            trial.failure = "its copy could not be read: " + verdict.unreadable;
        } else if (!verdict.damage.empty()) {
            trial.notOwn = "the file is whole without it and not with it (" + verdict.damage + ")";
        } else if (ChangeCounter(file, before) && (!ChangeCounter(copy, after) || (after != before && after + 1 != before))) {
            trial.notOwn = "it is not of the file's last write (it puts back change " + std::to_string(after) +
                           ", the file stands at " + std::to_string(before) + ")";
        }
    }
    RemoveTempFile(temp);
    for (const char* side : SideFiles) Platform::Fs::RemoveFile(copy + side);
    return trial;
}

// The damage `verdict` found; a file that could not be read is logged.
std::string Reported(const std::string& userFile, const Verdict& verdict)
{
    // A file that cannot be read now (locked by another program, a failing disk) is not
    // damaged: it stays where it is, and what could not be read is not written back (its
    // readers refuse).
    if (!verdict.unreadable.empty()) {
        Debug::DebugManager::Log("save db could not be read: " + userFile + ": " + verdict.unreadable +
                                 "; what it holds is kept, and this run keeps only what it could read");
    }
    return verdict.damage;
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
    copyFailure_.clear();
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
        copyFailure_ = failure;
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
    damagedSaveDbKeptAs_.clear();
    shippedSaveDbFault_.clear();
    unusableSaveDb_.clear();
    // Another copy may be writing the folder unnoticed: nothing there is changed, not even what
    // looks left over, and the saves are read into memory.
    if (!FileManager::UserDataReadOnlyOfRun().empty()) return OpenSaveImage(userFile);
    RemoveStagingLeftovers(userFile);
    // Something in the save file's place that is no file is never opened (a named pipe would
    // hold the start for good) and never replaced: the player is told why nothing is kept.
    if (const std::string why = Platform::Fs::WhyNoFileAt(userFile); !why.empty()) {
        unusableSaveDb_ = Platform::Fs::ToPosixPath(userFile) + ": " + why;
        Debug::DebugManager::Log("open save db error: " + userFile + ": " + why);
        return false;
    }
    // The first run's file is a copy of the shipped one.
    if (!Platform::Fs::FileExists(userFile) && !ShippedSaveDbServes()) return false;
    if (!MakeSaveDbIfMissing(userFile, writeStartSet)) return false;
    std::string damage = OversizedSaveDb(userFile);
    if (damage.empty()) {
        if (!OpenSaveFile(userFile)) return false;
        damage = SaveDbDamage(userFile);
    }
    if (!unusableSaveDb_.empty()) {
        CloseSaveFile();
        return false;
    }
    if (damage.empty()) return Opened(userFile);

    // A damaged file would refuse every save for good: it goes aside, under a dated name, and the
    // saves start anew as on a first run. Not while the shipped file it would be made from has a
    // fault: that is the game's, the new file would have it again, and the player's stays put.
    CloseSaveFile();
    if (!ShippedSaveDbServes()) return false;
    const std::string anew = KeepDamagedAside(userFile, damage);
    if (anew.empty()) return false;
    // Nothing of this run can be kept without the file made anew: the player is told, as for a
    // file that could not be kept aside.
    if (!MakeSaveDbIfMissing(anew, writeStartSet) || !OpenSaveFile(userFile)) {
        unusableSaveDb_ = Platform::Fs::ToPosixPath(userFile) + ": no new save database could be made in its place";
        return false;
    }
    // Whatever made it fail now, the file made anew is never set aside in its turn.
    damage = SaveDbDamage(userFile);
    if (!damage.empty() || !unusableSaveDb_.empty()) {
        if (unusableSaveDb_.empty())
            unusableSaveDb_ = Platform::Fs::ToPosixPath(userFile) + ": the file made anew cannot serve either: " + damage;
        if (!damage.empty())
            Debug::DebugManager::Log("open save db error: " + userFile + ": the file made anew cannot serve either: " + damage);
        CloseSaveFile();
        return false;
    }
    return Opened(userFile);
}

bool DataBaseManager::Opened(const std::string& userFile)
{
    UseRollbackJournal(userFile);
    // A file that cannot be written back would take the run's saves and keep none of them: the
    // saves are read, nothing is written, and the player is told now, not at each save.
    std::string why = WhyUnwritable(userFile);
    if (why.empty() && saveDb_.IsReadOnly()) why = "SQLite opens it only for reading";
    if (!why.empty()) {
        unusableSaveDb_ = Platform::Fs::ToPosixPath(userFile) + ": " + why;
        Debug::DebugManager::Log("save db cannot be written, nothing of this run will be kept: " + userFile + ": " + why);
    }
    return true;
}

bool DataBaseManager::ShippedSaveDbServes()
{
    const bool scrambled = System().saveDataCrypt != 0;
    const std::string source = Folder(FileManager::Executable) + (scrambled ? ScrambledSaveDbFileName : SaveDbFileName);
    std::vector<std::uint8_t> bytes;
    if (!Platform::Fs::ReadWholeFile(source, bytes) || bytes.empty()) return true;
    if (scrambled) InvertBytes(bytes.data(), bytes.size());
    SQLite::Connection shipped;
    std::string fault;
    if (!shipped.OpenImage(bytes)) {
        fault = shipped.OpenError();
    } else {
        const Verdict verdict = Judge(shipped);
        fault = verdict.damage.empty() ? verdict.unreadable : verdict.damage;
    }
    if (fault.empty()) return true;
    shippedSaveDbFault_ = Platform::Fs::ToPosixPath(source) + ": " + fault;
    Debug::DebugManager::Log("shipped save db error: " + source + ": " + fault +
                             "; no save database is made from it, and the player's is left as it is");
    return false;
}

bool DataBaseManager::SetSideFileAside(const std::string& file, const char* ending, const std::string& why)
{
    const bool log = std::strcmp(ending, "-wal") == 0;
    const char* const what = log ? "log" : "journal";
    const std::string kept = FreeNameBeside(file, ".stray-");
    std::string reason = "no free name beside it";
    const char* const logFiles[] = {"-wal", "-shm"};
    const char* const journal[] = {"-journal"};
    if (!kept.empty() && MoveSideFiles(file, kept, log ? std::span<const char* const>(logFiles) : journal, reason)) {
        Debug::DebugManager::Log("save db " + std::string(what) + " set aside: " + file + ending + ": " + why + "; kept as " +
                                 kept + ending + ", and the file is opened without it");
        return true;
    }
    unusableSaveDb_ = file + ": the " + what + " beside it is not its own and could not be set aside: " + reason;
    Debug::DebugManager::Log("open save db error: " + file + ": the " + what + " beside it is not its own (" + why +
                             ") and could not be set aside: " + reason);
    return false;
}

std::string DataBaseManager::KeepDamagedAside(const std::string& userFile, const std::string& damage)
{
    // The player may have moved the saves elsewhere and left a link: the file it leads to goes
    // aside and is made anew, and the link stays. What SQLite keeps beside the file goes first,
    // under the same name: the file kept aside stays as it was found, and nothing of it is
    // played into the new one.
    const std::string target = FileOnDisk(userFile);
    const std::string aside = FreeNameBeside(target, ".damaged-");
    std::string reason = "no free name beside it";
    bool moved = !aside.empty() && MoveSideFiles(target, aside, SideFiles, reason);
    if (moved && !Platform::Fs::RenameNoReplace(target, aside)) {
        moved = false;
        reason = Platform::Fs::LastErrorText();
    }
    if (!moved) {
        // The damaged file stays in place, and nothing of this run can be kept: the player is told.
        unusableSaveDb_ = Platform::Fs::ToPosixPath(userFile) + ": " + damage + "; it could not be kept aside: " + reason;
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
    if (CopyShippedSaveDb(userFile, writeStartSet)) return true;
    // Opening now would create an empty database that the next run takes for the player's.
    // Nothing of this run can be kept: the player is told why the file could not be made (a game
    // shipped without its save database is only logged, as before).
    if (!copyFailure_.empty())
        unusableSaveDb_ = Platform::Fs::ToPosixPath(userFile) + ": no save database could be made: " + copyFailure_;
    Debug::DebugManager::Log("open save db error: " + userFile + ": no save database could be made");
    return false;
}

bool DataBaseManager::OpenSaveImage(const std::string& userFile)
{
    // The file as it stands, without what lies beside it: a hot journal is a write under way (or
    // cut off) that only a writer may play, and a log is played only by one.
    const std::string file = FileOnDisk(userFile);
    std::vector<std::uint8_t> bytes;
    std::string why = Platform::Fs::WhyNoFileAt(userFile);
    if (why.empty() && !Platform::Fs::FileExists(userFile)) why = "there is none, and none is made";
    if (why.empty()) why = OversizedSaveDb(userFile);
    if (why.empty() && (HotJournalBeside(file) || Taken(file + "-wal"))) why = "a write of it is under way or was cut off";
    if (why.empty() && (!Platform::Fs::ReadWholeFile(userFile, bytes) || bytes.empty()))
        why = bytes.empty() && Platform::Fs::FileExists(userFile) ? std::string("the file is empty") : Platform::Fs::LastErrorText();
    if (why.empty()) {
        if (System().saveDataCrypt != 0) InvertBytes(bytes.data(), bytes.size());
        if (!saveDb_.OpenImage(bytes)) {
            why = saveDb_.OpenError();
        } else {
            const Verdict verdict = Judge(saveDb_);
            why = verdict.damage.empty() ? verdict.unreadable : verdict.damage;
        }
    }
    if (!why.empty()) {
        Debug::DebugManager::Log("open save db error: " + userFile + ": " + why + "; this run reads no saves");
        saveDb_.Close();
        return false;
    }
    storedChanges_ = saveDb_.TotalChanges();
    return true;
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
        // Nothing of this run can be kept (no temporary folder for a working copy, a file that
        // cannot be opened): the player is told.
        const std::string why = path.empty() ? failure : saveDb_.OpenError();
        unusableSaveDb_ = Platform::Fs::ToPosixPath(userFile) + ": " + why;
        Debug::DebugManager::Log("open save db error: " + userFile + ": " + why);
        CloseSaveFile();
        return false;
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
    // Judged on connections of their own that only read: the looks play nothing into the file,
    // and a damaged file goes aside as it was found.
    const char* name = sqlite3_db_filename(saveDb_.Handle(), "main");
    const std::string file = name != nullptr ? name : "";
    Verdict verdict;
    if (file.empty()) {
        // No file to look at apart (SQLite names every file it opens): the connection itself.
        verdict = Judge(saveDb_);
        return Reported(userFile, verdict);
    }
    // A write of the file was cut off, or so its journal says: SQLite plays a hot journal into
    // the file at its first read, whatever database it came from, before any log. It is played
    // only once a copy shows that it puts back the file's own last write.
    bool ownJournal = false;
    if (HotJournalBeside(file)) {
        const char* const journal[] = {"-journal"};
        const Trial trial = TryOnCopy(file, journal);
        if (!trial.failure.empty()) return Untried(file, "journal", trial.failure);
        ownJournal = trial.notOwn.empty();
        if (!ownJournal) {
            verdict = Look(file, true);
            // A damaged file goes aside with its journal as found; a whole one is opened
            // without it. One that cannot be read now is not opened beside a journal that the
            // first read would play.
            if (!verdict.unreadable.empty()) return Untried(file, "journal", verdict.unreadable);
            if (!verdict.damage.empty()) return Reported(userFile, verdict);
            if (!SetSideFileAside(file, "-journal", trial.notOwn)) return {};
        }
    }
    if (ownJournal) {
        if (Taken(file + "-wal")) {
            // The log goes over the file as its journal puts it back.
            const char* const both[] = {"-journal", "-wal"};
            const Trial trial = TryOnCopy(file, both);
            if (!trial.failure.empty()) return Untried(file, "log", trial.failure);
            if (!trial.notOwn.empty() && !SetSideFileAside(file, "-wal", trial.notOwn)) return {};
        }
    } else if (!Taken(file + "-wal")) {
        verdict = Look(file, false);
    } else {
        // SQLite plays a write-ahead log beside a file into it, whatever the file: one that is not
        // the file's own would put another database's pages in place of the player's. The file's
        // own log is one its header says it keeps and that leaves it whole.
        const bool keepsLog = HeaderSaysLog(file);
        if (keepsLog) verdict = Look(file, false);
        if (!keepsLog || !verdict.damage.empty()) {
            const std::string why = keepsLog ? "the file is whole without it and not with it (" + verdict.damage + ")"
                                             : "the file keeps no write-ahead log";
            verdict = Look(file, true);
            // A damaged file goes aside with its log as they were; a whole one is opened without it.
            if (verdict.damage.empty() && verdict.unreadable.empty() && !SetSideFileAside(file, "-wal", why)) return {};
        }
    }
    // The file's own journal puts the file back as it was before the write that was cut off,
    // which takes the connection that writes.
    if (ownJournal || verdict.needsRollback) verdict = Judge(saveDb_);
    return Reported(userFile, verdict);
}

std::string DataBaseManager::Untried(const std::string& file, const char* what, const std::string& failure)
{
    // Neither played unjudged nor set aside: the file and what lies beside it stay as they are,
    // for a start that can judge them, and this run keeps nothing.
    unusableSaveDb_ = file + ": the " + std::string(what) + " beside it could not be judged: " + failure;
    Debug::DebugManager::Log("open save db error: " + file + ": the " + what + " beside it could not be judged: " + failure +
                             "; both stay as they are, and nothing of this run is kept");
    return {};
}

std::string DataBaseManager::OversizedSaveDb(const std::string& userFile) const
{
    Platform::Fs::FileStamp stamp;
    const bool readWhole = System().saveDataCrypt != 0 || !FileManager::UserDataReadOnlyOfRun().empty();
    if (!readWhole || !Platform::Fs::StampOf(userFile, stamp) || stamp.size <= MaxScrambledSaveBytes) return {};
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
    // The backlog's snapshots only: the slot tables as the engine writes and reads them, none of
    // the save database's rows (a big save file would all go into memory) and nothing of its
    // schema's text (outside input that would run as SQL here).
    if (!historyDb_.OpenAsData(":memory:")) {
        Debug::DebugManager::Log("open history db error");
        return false;
    }
    if (!SaveSchema::CreateSlotTables(historyDb_)) {
        Debug::DebugManager::Log("open history db error: " + historyDb_.LastFailure());
        historyDb_.Close();
        return false;
    }
    return true;
}

bool DataBaseManager::WriteBackSaveDb()
{
    // The player was told that nothing of this run is kept.
    if (saveWorkingCopy_.Path().empty() || saveDbPath_.empty() || !unusableSaveDb_.empty()) return false;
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
    // Saves read into memory stay there, and a file that cannot be written is not tried.
    if (!FileManager::UserDataReadOnlyOfRun().empty() || !unusableSaveDb_.empty()) return false;
    if (System().saveDataCrypt == 0) return true;
    // The file holds the database as it stands: written again, it would only be worn.
    if (!SaveFileBehind() && !saveDbPath_.empty()) return true;
    return WriteBackSaveDb();
}

bool DataBaseManager::SaveFileBehind() const { return !saveDb_.IsOpen() || saveDb_.TotalChanges() != storedChanges_; }

std::string DataBaseManager::SaveDbFailure() const
{
    std::string failure = saveDb_.LastFailure();
    if (saveWorkingCopy_.Path().empty() || saveDbPath_.empty()) return failure;
    const std::string copy = Platform::Fs::ResolveForRead(saveWorkingCopy_.Path());
    if (!copy.empty() && failure.compare(0, copy.size(), copy) == 0) failure.replace(0, copy.size(), saveDbPath_);
    return failure;
}

void DataBaseManager::Close()
{
    // The file is written at the end only when it does not hold the database as it stands.
    const bool changed = SaveFileBehind();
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
