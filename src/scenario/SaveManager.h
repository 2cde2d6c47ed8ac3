#pragma once

// Saving, restoring, validating and deleting the state of a running story under a slot id:
// slots 0 to 99 are the save screen's (each with a thumbnail picture), 100 to 199 the quick-save
// ring, 500 and above the backlog's jump-back snapshots in the in-memory history database.
//
// A slot lives in eight tables (playdata, playvariable, objectdata, accessorydata, animationdata,
// sounddata, effectdata, waitingcommand); each owner writes and reads its own rows. A save is one
// unit: the slot's old rows go and the new ones come in one transaction, so a failure leaves the
// slot's previous save as it was, and the caller is told. The scrambled save file is brought up to
// date (and flushed to the disk) after every save; until it is, the slot's old rows are kept in
// memory to be put back should that write fail.

#include <optional>
#include <string>

#include "utility/SharedConstants.h"
#include "sqlite/Connection.h"
#include "utility/Singleton.h"

namespace Scenario {
class IScenarioScene;
}

namespace IO {

// The table work of one slot.
class PlayDataSerializer {
public:
    virtual ~PlayDataSerializer() = default;

    // Whether playdata holds a row of that id.
    static bool Exists(SQLite::Connection& connection, int slot);
    // Runs one deletion with the id bound to its one parameter, as a unit of its own (inside a
    // caller's unit, as part of it).
    static bool ExecuteForSlot(SQLite::Connection& connection, const char* sql, int id);
    // The same with the quick-save range 100..200 bound to its two parameters.
    static bool ExecuteForQuickRange(const char* sql, SQLite::Connection& connection);

    // Whether every file name the slot holds may be restored (Scenario::WhyNotRestorable); a
    // refused slot is logged.
    static bool Restorable(SQLite::Connection& connection, int slot);

    // Every table's rows of the slot from the scene's story, as one unit with the deletion of the
    // slot's old rows; false (and the old rows kept) when any step failed.
    bool Serialize(SQLite::Connection& connection, int slot, Scenario::IScenarioScene& scene);
    // Every table's rows of slot `fromSlot` of `from` under slot `toSlot` of `to` (the same
    // database or another), as one unit with the deletion of `toSlot`'s old rows: the stage's
    // objects get new row ids, which their accessories and animations follow, and the play data
    // the date of the copy. False (and the old rows kept) when any step failed.
    static bool Copy(SQLite::Connection& from, int fromSlot, SQLite::Connection& to, int toSlot);
    // Restores the slot into the scene: a slot that is not Restorable is refused before the story
    // is touched; otherwise the story stops where it is, the rows are read back in
    // their order and the story goes on at the stored page. False when the play data could not
    // be read or the story could not go on (its script is missing: it has left for the title, and
    // the screen that asked must not return to it).
    bool Deserialize(int slot, SQLite::Connection& connection, Scenario::IScenarioScene& scene);
};

class SaveManager : public Utility::Singleton<SaveManager> {
public:
    static constexpr int FirstQuickSlot = FirstQuickSaveSlot;
    static constexpr int QuickSlotEnd = QuickSaveSlotEnd;
    static constexpr int FirstBacklogSlot = 500;
    // The history database's slot that holds the story as it stood when its current page began,
    // the page a load goes on from: saves and backlog snapshots are copied from it, so that a
    // load plays that page's commands exactly once, whenever during the page the save was taken.
    static constexpr int PageStartSlot = FirstBacklogSlot - 1;

    SaveManager() = default;
    ~SaveManager() override = default;

    // Saves into the save database; false (logged, and the slot's previous save kept) on failure.
    // With `writeBack` the scrambled save file is brought up to date too; a caller that writes
    // more rows with the save passes false and calls WriteBack itself, once. The slot's picture
    // is copied only once the save is stored. Refused (KeepsNothing) in a run that keeps nothing.
    bool Save(int slot, Scenario::IScenarioScene& scene, bool writeBack = true);
    // Whether this run keeps no save: it may write nothing in the per-user folder
    // (FileManager::UserDataReadOnly), so its save database is a copy in memory that never
    // reaches the file. A save to `slot` is then refused before anything is stored, and logged,
    // so that no list shows a save the file does not hold.
    static bool KeepsNothing(int slot);
    // Brings the scrambled save file up to date after slot `slot` was saved (then the slot gets
    // its picture); on failure (logged) the slot's rows from before the save come back from
    // memory and the save ids go back to what they were, so the slot does not show as saved.
    // `slot` is -1 when no slot was saved (only other rows were written).
    bool WriteBack(int slot);
    // After a save that failed: whether the slot could not be put back as it was (the save
    // database refused that too). The slot then holds the save that failed, with its picture or
    // none, which the file may or may not get later, and what the slot held before may be lost;
    // otherwise the slot is as it was before the save.
    bool SlotMayBeLost() const { return slotMayBeLost_; }
    // Saves a jump-back snapshot into the history database under the next backlog id: the story
    // as its current page began.
    bool SaveBacklog(Scenario::IScenarioScene& scene);
    // Keeps the story as it stands now as the start of its current page (PageStartSlot); called
    // wherever the place a load goes on from moves: a page begins, a jump, a choice taken, a
    // story started or restored. When it fails (logged), saves hold the story as it stands until
    // a page start is kept again.
    bool KeepPageStart(Scenario::IScenarioScene& scene);
    // Restores a slot of the save database (see PlayDataSerializer::Deserialize). A slot without
    // play data is refused before the story is touched.
    bool Load(Scenario::IScenarioScene& scene, int slot);
    // Whether the slot holds a save. A slot whose play data is missing is removed whole (every
    // table's rows and its picture); a save whose picture is missing stays and shows none.
    bool Validate(int slot, SQLite::Connection& connection);

    // Every table's rows of one slot, of the quick-save ring (100..200), of every backlog
    // snapshot (500 and above; the backlog's records go with them and the next id is 500 again).
    bool Delete(SQLite::Connection& connection, int slot);
    bool DeleteQuickSaves(SQLite::Connection& connection);
    bool DeleteBacklog(SQLite::Connection& connection);

    // The save thumbnails. CopyThumbnailToSlot: true when the slot's picture is now the current
    // thumbnail.
    void CaptureThumbnail();
    bool CopyThumbnailToSlot(int slot);
    static std::string GetSlotThumbnailPath(int slot);
    static std::string GetThumbnailPath();

    int nextBacklogId = FirstBacklogSlot;
    PlayDataSerializer serializer;

private:
    // The save ids as they were before a save that has not reached the file yet.
    struct Bookkeeping {
        int lastsaveid = 0;
        int lastquicksaveid = 0;
        int nextBacklogId = FirstBacklogSlot;
    };
    struct Pending {
        int slot = -1;
        Bookkeeping before;
    };
    Bookkeeping Keep() const;
    // The slot's rows as they stand, copied into an in-memory database attached to `db`; false
    // (nothing kept) when that failed.
    bool KeepSlotRows(SQLite::Connection& db, int slot);
    // Replaces the slot's rows by the kept ones, as one unit; false when none are kept for the
    // slot or the database refused.
    bool PutBackSlotRows(SQLite::Connection& db, int slot);
    void DropKeptRows(SQLite::Connection& db);

    static constexpr int NoSlot = -1;
    std::optional<Pending> pending_;
    // The slot whose rows are kept; NoSlot when none are.
    int keptSlot_ = NoSlot;
    bool slotMayBeLost_ = false;
    bool pageStartKept_ = false;
    // Writes the story into slot `slot` of `db` as one unit: its page start when one is kept,
    // otherwise the story as it stands.
    bool StoreSlot(SQLite::Connection& db, int slot, Scenario::IScenarioScene& scene);
};

}  // namespace IO
