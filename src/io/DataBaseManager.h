#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "io/Scrambler.h"
#include "sqlite/Connection.h"
#include "utility/Singleton.h"

namespace IO {

// The engine's three databases: the game's read-only content ("gamedata.qved", or the scrambled
// "gd.dat", in the program's folder), the player's save database ("savedata.qved" or "sd.dat" in
// the per-user folder, copied from the program's folder on the first run) and the in-memory
// history database of the backlog's snapshots, made with the slot tables at start-up. Scrambled
// files are worked on through plain working copies in the temporary folder.
class DataBaseManager : public Utility::Singleton<DataBaseManager> {
public:
    DataBaseManager() = default;
    ~DataBaseManager() override;

    static constexpr const char* SaveDbFileName = "savedata.qved";
    static constexpr const char* ScrambledSaveDbFileName = "sd.dat";
    static constexpr const char* GameDbFileName = "gamedata.qved";
    static constexpr const char* ScrambledGameDbFileName = "gd.dat";
    // The largest save file read whole into memory: a scrambled one, to make its working copy,
    // and any in a run that may write nothing in the per-user folder. Every slot full, the
    // longest story's variables and a read mark for every line of its scripts stay under a few
    // megabytes, and no value SQLite loads from a save is larger (SQLite::MaxDataValueBytes): a
    // file past this is no save, and is damage.
    static constexpr std::uint64_t MaxScrambledSaveBytes = 128ull << 20;

    // The per-user save file; the run on which it does not exist yet is the first run.
    std::string GetSaveDbPath() const;
    bool SaveDbExists() const;
    static std::string GetGameDbFileName() { return GameDbFileName; }

    // Writes what a new save database must hold besides the shipped tables (the start set of the
    // system variables); false when it could not be written whole.
    using StartSetWriter = std::function<bool(SQLite::Connection& saveDb)>;

    // Makes the per-user save database at `destination` from the one shipped in the program's
    // folder, as one unit: the copy is made under a temporary name, `writeStartSet` (when given)
    // writes into it, it is committed and flushed, and only then renamed into place. An
    // interrupted or failed attempt leaves no per-user file, so the next start is a first run
    // again. Never replaces an existing file.
    bool CopyShippedSaveDb(const std::string& destination, const StartSetWriter& writeStartSet = {});

    // Start-up, once each, in this order. On the first run OpenSaveDb makes the per-user file
    // (CopyShippedSaveDb with `writeStartSet`) before opening it. In a run that may write nothing
    // in the per-user folder (FileManager::UserDataReadOnly) it makes, removes and sets aside
    // nothing there: the save database is a copy of the file in memory, and CommitSaveDb refuses
    // (the saves of the run are not kept). A save file without a table or
    // column the engine uses is damaged (SaveSchema); it goes aside and is made anew only when
    // the shipped file it would be made from has no such fault.
    bool OpenGameDb();
    bool OpenSaveDb(const StartSetWriter& writeStartSet = {});
    bool OpenHistoryDb();

    // Brings the per-user scrambled save file up to date (only with saveDataCrypt on), when the
    // save database changed since the file was last written. False when the file does not hold
    // the database now; always in a run that keeps nothing (UnusableSaveDb), which writes no file.
    bool CommitSaveDb();
    // Closes the three databases and writes the save database back when anything changed since
    // it was last written; a second call does nothing.
    void Close();

    // The dated name (with "/", as the system writes paths) the damaged save database was kept
    // under at this start, when it was found damaged and a new one started; empty otherwise. The
    // start-up tells the player once.
    const std::string& DamagedSaveDbKeptAs() const { return damagedSaveDbKeptAs_; }
    // Why the game's shipped save database cannot make the player's (no database, or without a
    // table or column the engine uses): its name (with "/") and the fault, when this start needed
    // it; empty otherwise. The player's file is then left as it is and not opened: the fault is
    // the game's, for its maker to mend, and the program ends saying so.
    const std::string& ShippedSaveDbFault() const { return shippedSaveDbFault_; }
    // Why nothing of this run can be kept: what stands in the save file's place is no file (a
    // folder, a named pipe, a loop of links, a link to a missing file), a log or a journal beside
    // it that is not its own could not be set aside (or not be judged), or the file is damaged
    // and could not be kept aside (or no new one made in its place), or the file or its folder
    // cannot be written (the saves are then read, and nothing is written). The file's name (with
    // "/") and the reason; empty otherwise. The start-up tells the player.
    const std::string& UnusableSaveDb() const { return unusableSaveDb_; }

    SQLite::Connection& GetSaveDb() { return saveDb_; }
    SQLite::Connection& GetGameDb() { return gameDb_; }
    SQLite::Connection& GetHistoryDb() { return historyDb_; }

    // The save database's last failure as the player knows the file: the per-user file's name
    // where SQLite names its working copy.
    std::string SaveDbFailure() const;

    // Paths of the plain working copies; empty unless the file is stored scrambled.
    const std::string& GetSaveWorkingCopyPath() const { return saveWorkingCopy_.Path(); }
    const std::string& GetGameWorkingCopyPath() const { return gameWorkingCopy_.Path(); }

    // Tests stop the first run's unit at its steps ("read", "staged", "written", "closed",
    // "installed") to show what each interruption leaves; null in the program.
    static inline std::function<void(const char* step)> firstRunStepForTesting;
    // Tests make the write-back of the scrambled save file fail (a full or failing disk) when this
    // returns true; null in the program.
    static inline std::function<bool()> writeBackFailsForTesting;

private:
    bool WriteBackSaveDb();
    bool MakeSaveDbIfMissing(const std::string& userFile, const StartSetWriter& writeStartSet);
    // Opens the per-user file (through a working copy when scrambled); logged, and the player
    // told, on failure.
    bool OpenSaveFile(const std::string& userFile);
    // Opens a copy of the per-user file, whole and without side files beside it, in memory;
    // logged on failure.
    bool OpenSaveImage(const std::string& userFile);
    void CloseSaveFile();
    // Why the open save database cannot serve as one (not a database, damaged, without a table
    // or column the engine uses); empty when it can. A file that cannot be read now is not
    // damaged: logged once. A write-ahead log or a hot journal beside it that is not its own is
    // set aside first (UnusableSaveDb is set when it could not be, or could not be judged).
    std::string SaveDbDamage(const std::string& userFile);
    // Whether the shipped save database could make a save database that serves; when it is read
    // and cannot, ShippedSaveDbFault says why (logged). One that cannot be read at all is
    // reported by the copy that needs it.
    bool ShippedSaveDbServes();
    // Puts the side file `ending` ("-wal" with its index, or "-journal") beside the database file
    // `file`, which is not the file's own, aside unplayed; false (logged, UnusableSaveDb set)
    // when it could not.
    bool SetSideFileAside(const std::string& file, const char* ending, const std::string& why);
    // What (a journal, a log) beside `file` could not be judged, and why: logged, UnusableSaveDb
    // set, and nothing is played or moved. Gives no damage.
    std::string Untried(const std::string& file, const char* what, const std::string& failure);
    // Why a save file read whole is too large (past MaxScrambledSaveBytes); empty when it is not,
    // or the file is not read whole.
    std::string OversizedSaveDb(const std::string& userFile) const;
    // Puts the damaged file aside under a dated name (the file a link leads to, when it is one),
    // with what SQLite keeps beside it; the file to make anew in its place, or empty (logged)
    // when it could not be moved.
    std::string KeepDamagedAside(const std::string& userFile, const std::string& damage);
    // The rollback journal the writers' transactions rely on, whatever mode the file was left in.
    void UseRollbackJournal(const std::string& userFile);
    // The last step of a start that opened the save file: the rollback journal, and whether the
    // file can be written where it lies (UnusableSaveDb says why not). True.
    bool Opened(const std::string& userFile);
    // Whether the save database changed since the per-user file last matched it (or is closed).
    bool SaveFileBehind() const;
    // Removes what earlier interrupted writes of the save file left beside it.
    void RemoveStagingLeftovers(const std::string& userFile) const;

    SQLite::Connection saveDb_;
    SQLite::Connection gameDb_;
    SQLite::Connection historyDb_;
    WorkingCopy saveWorkingCopy_;
    WorkingCopy gameWorkingCopy_;
    // The per-user file that the save working copy is written back to.
    std::string saveDbPath_;
    std::string damagedSaveDbKeptAs_;
    std::string shippedSaveDbFault_;
    std::string unusableSaveDb_;
    // Why the last CopyShippedSaveDb failed to make the file from a shipped file it could read;
    // empty otherwise.
    std::string copyFailure_;
    // TotalChanges of the save database when the per-user file last matched it.
    long long storedChanges_ = 0;
};

}  // namespace IO
