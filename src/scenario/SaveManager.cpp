#include "scenario/SaveManager.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "audio/SoundManager.h"
#include "debug/DebugManager.h"
#include "drawing/SaveThumbnail.h"
#include "effects/EffectManager.h"
#include "io/BacklogSnapshots.h"
#include "io/DataBaseManager.h"
#include "io/FileManager.h"
#include "io/SaveSchema.h"
#include "objects/ObjectManager.h"
#include "platform/fs/FileSystem.h"
#include "scenario/ObjectArchive.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/ScenarioScene.h"
#include "scenario/SlotNames.h"
#include "sqlite/Transaction.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "variable/VariableManager.h"

namespace IO {
namespace {

// The column that holds a table's slot id.
std::string SlotColumn(const char* table) { return std::string(table) == "playdata" ? "id" : "playdata_id"; }

std::string DeleteStatement(const char* table, const char* condition)
{
    const std::string column = SlotColumn(table);
    std::string sql = "delete from ";
    sql += table;
    sql += " where ";
    for (const char* c = condition; *c != '\0'; ++c) {
        // The condition is written for "id"; the other tables key the slot by playdata_id.
        if (c[0] == '@') sql += column;
        else sql += *c;
    }
    return sql;
}

std::string WithSlot(const char* format, int slot)
{
    char text[96];
    std::snprintf(text, sizeof text, format, slot);
    return text;
}

SQLite::Connection* SaveDb()
{
    auto* databases = DataBaseManager::GetInstance();
    return databases != nullptr ? &databases->GetSaveDb() : nullptr;
}

SQLite::Connection* HistoryDb()
{
    auto* databases = DataBaseManager::GetInstance();
    return databases != nullptr ? &databases->GetHistoryDb() : nullptr;
}

// The in-memory database, attached to the save database, that holds a slot's rows from before a
// save until the save is in the file.
constexpr const char* KeptSchema = "zandrel_kept";

bool KeptAttached(SQLite::Connection& db)
{
    auto statement = db.Prepare("SELECT 1 FROM pragma_database_list WHERE name = ?");
    return statement && statement->BindText(1, KeptSchema) && statement->StepRow();
}

// Runs the deletion of every table with one condition, stopping at the first that fails; true
// only when all went.
template <class Run>
bool DeleteEveryTable(const char* condition, Run run)
{
    for (const char* table : SaveSchema::SlotTableNames()) {
        if (!run(DeleteStatement(table, condition))) return false;
    }
    return true;
}

}  // namespace

// Serializer ------------------------------------------------------------------------------------

bool PlayDataSerializer::Exists(SQLite::Connection& connection, int slot)
{
    auto statement = connection.Prepare("select id from playdata where id = ? ");
    if (!statement || !statement->BindInt(1, slot)) return false;
    return statement->StepRow();
}

bool PlayDataSerializer::ExecuteForSlot(SQLite::Connection& connection, const char* sql, int id)
{
    auto statement = connection.Prepare(sql);
    if (!statement) {
        Debug::DebugManager::Log(std::string("delete playdata error(") + sql + ")");
        return false;
    }
    SQLite::Transaction transaction(connection);
    const bool ok = transaction.IsOpen() && statement->BindInt(1, id) && statement->StepDone();
    return transaction.Finish(ok);
}

bool PlayDataSerializer::ExecuteForQuickRange(const char* sql, SQLite::Connection& connection)
{
    auto statement = connection.Prepare(sql);
    if (!statement) {
        Debug::DebugManager::Log(std::string("delete playdata error(") + sql + ")");
        return false;
    }
    SQLite::Transaction transaction(connection);
    const bool ok = transaction.IsOpen() && statement->BindInt(1, SaveManager::FirstQuickSlot) &&
                    statement->BindInt(2, SaveManager::QuickSlotEnd) && statement->StepDone();
    return transaction.Finish(ok);
}

bool PlayDataSerializer::Serialize(SQLite::Connection& connection, int slot, Scenario::IScenarioScene& scene)
{
    if (!connection.IsOpen()) return false;
    // One unit: the old rows go only together with every new row coming in.
    SQLite::Transaction unit(connection);
    if (!unit.IsOpen()) return false;
    // A shaken object is written where it rests: the shake itself is not kept.
    const Effects::StageAtRest atRest(scene.GetObjectManager());
    bool ok = DeleteEveryTable("@ = ?", [&](const std::string& sql) { return ExecuteForSlot(connection, sql.c_str(), slot); });
    if (Scenario::ScenarioConductor* conductor = scene.GetConductor()) ok = ok && conductor->executor.Serialize(connection, slot);
    if (auto* play = Variable::PlayData::GetInstance()) ok = ok && play->Serialize(connection, slot);
    if (auto* variables = Variable::VariableManager::GetInstance()) ok = ok && variables->Serialize(connection, slot);
    if (auto* sounds = Audio::SoundManager::GetInstance()) ok = ok && sounds->Serialize(connection, slot);
    ok = ok && Scenario::SaveStageRows(connection, slot, scene);
    return unit.Finish(ok);
}

bool PlayDataSerializer::Copy(SQLite::Connection& from, int fromSlot, SQLite::Connection& to, int toSlot)
{
    if (!from.IsOpen() || !to.IsOpen()) return false;
    SQLite::Transaction unit(to);
    if (!unit.IsOpen()) return false;
    bool ok = DeleteEveryTable("@ = ?", [&](const std::string& sql) { return ExecuteForSlot(to, sql.c_str(), toSlot); });
    std::string date;
    Variable::PlayData::Stamp(date);
    // The stage's objects are numbered by the database that holds them: old id to new.
    std::map<long long, long long> objectIds;
    for (const SaveSchema::Table& table : SaveSchema::Tables()) {
        if (!ok) break;
        if (!table.slot) continue;
        const std::string slotColumn = SlotColumn(table.name);
        const std::string toColumns = SaveSchema::ColumnsOf(to, table.name);
        auto read = from.Prepare("SELECT " + SaveSchema::ColumnsOf(from, table.name) + " FROM " + table.name +
                                 " WHERE " + slotColumn + " = ? ORDER BY rowid");
        std::string values;
        for (std::size_t i = 0; i < table.columns.size(); ++i) values += i == 0 ? "?" : ",?";
        auto write = to.Prepare(std::string("INSERT INTO ") + table.name +
                                (toColumns == "*" ? std::string() : " (" + toColumns + ")") + " VALUES (" + values + ")");
        ok = read && write && read->BindInt(1, fromSlot);
        const bool objects = std::string_view(table.name) == "objectdata";
        while (ok && read->StepRow()) {
            ok = write->Reset();
            long long objectId = 0;
            for (std::size_t i = 0; ok && i < table.columns.size(); ++i) {
                const std::string_view column = table.columns[i].name;
                const int index = static_cast<int>(i) + 1;
                const int at = static_cast<int>(i);
                if (column == slotColumn) {
                    ok = write->BindInt(index, toSlot);
                } else if (objects && column == "id") {
                    objectId = read->ColumnInt64(at);
                    ok = write->BindNull(index);
                } else if (column == "objectdata_id" && objectIds.count(read->ColumnInt64(at)) != 0) {
                    ok = write->BindInt64(index, objectIds[read->ColumnInt64(at)]);
                } else if (column == "savedate") {
                    ok = write->BindText(index, date);
                } else {
                    ok = write->BindColumnOf(index, *read, at);
                }
            }
            ok = ok && write->StepDone();
            if (ok && objects) objectIds[objectId] = to.LastInsertRowId();
        }
    }
    return unit.Finish(ok);
}

bool PlayDataSerializer::Restorable(SQLite::Connection& connection, int slot)
{
    const std::string why = Scenario::WhyNotRestorable(connection, slot);
    if (why.empty()) return true;
    Debug::DebugManager::Log(WithSlot("load refused: slot %d ", slot) + why + ".");
    return false;
}

bool PlayDataSerializer::Deserialize(int slot, SQLite::Connection& connection, Scenario::IScenarioScene& scene)
{
    if (!Restorable(connection, slot)) return false;
    scene.ResetForLoad();
    if (Objects::ObjectManager* objects = scene.GetObjectManager()) objects->DeleteAllObjects();
    if (Scenario::ScenarioConductor* conductor = scene.GetConductor()) conductor->executor.Deserialize(connection, slot);
    bool ok = true;
    if (auto* play = Variable::PlayData::GetInstance()) ok = play->Deserialize(connection, slot);
    if (auto* variables = Variable::VariableManager::GetInstance()) variables->Deserialize(connection, slot);
    if (auto* sounds = Audio::SoundManager::GetInstance()) {
        for (int kind = 0; kind <= 2; ++kind) sounds->RemoveType(kind);
        sounds->Deserialize(connection, slot);
    }
    Scenario::RestoreStageRows(connection, slot, scene);
    scene.ResumeFromPlayData();
    // A story whose script is gone has left for the title: the load did not bring it back.
    if (Scenario::ScenarioConductor* conductor = scene.GetConductor(); conductor != nullptr && conductor->stateId == Scenario::StateNone)
        ok = false;
    return ok;
}

// Save manager ----------------------------------------------------------------------------------

bool SaveManager::KeepsNothing(int slot)
{
    const std::string why = FileManager::UserDataReadOnlyOfRun();
    if (why.empty()) return false;
    Debug::DebugManager::Log(WithSlot("save refused(%d): nothing of this run is kept: ", slot) + why);
    return true;
}

bool SaveManager::Save(int slot, Scenario::IScenarioScene& scene, bool writeBack)
{
    slotMayBeLost_ = false;
    if (KeepsNothing(slot)) return false;
    SQLite::Connection* db = SaveDb();
    if (db == nullptr || !db->IsOpen()) {
        Debug::DebugManager::Log(WithSlot("save error(%d): no save database", slot));
        return false;
    }
    // A scrambled save file is written after the rows: until it holds them, the slot's rows from
    // before stay in memory, so that a write that fails can put them back without the disk.
    DropKeptRows(*db);
    if (!DataBaseManager::GetInstance()->GetSaveWorkingCopyPath().empty() && !KeepSlotRows(*db, slot)) {
        Debug::DebugManager::Log(WithSlot("save error(%d): the slot's rows could not be kept: ", slot) +
                                 DataBaseManager::GetInstance()->SaveDbFailure());
        return false;
    }
    if (!StoreSlot(*db, slot, scene)) {
        Debug::DebugManager::Log(WithSlot("save error(%d): ", slot) + DataBaseManager::GetInstance()->SaveDbFailure());
        DropKeptRows(*db);
        return false;
    }
    // The ids are set now, so that the preferences written with the save hold them; they go back
    // when the save does not reach the file.
    pending_ = Pending{slot, Keep()};
    Variable::Preference* preference = Variable::Preference::GetInstance();
    if (slot >= FirstBacklogSlot) {
        nextBacklogId = slot + 1;
    } else if (slot < FirstQuickSlot) {
        if (preference != nullptr) preference->lastsaveid = slot;
    } else if (preference != nullptr) {
        preference->lastquicksaveid = slot + 1 >= QuickSlotEnd ? FirstQuickSlot : slot + 1;
    }
    // The scrambled file on the disk is the save as the player keeps it: it is brought up to date
    // (written beside, flushed, renamed over, folder flushed) now, not at the end of the run.
    return !writeBack || WriteBack(slot);
}

bool SaveManager::StoreSlot(SQLite::Connection& db, int slot, Scenario::IScenarioScene& scene)
{
    SQLite::Connection* history = HistoryDb();
    if (pageStartKept_ && history != nullptr && history->IsOpen()) return PlayDataSerializer::Copy(*history, PageStartSlot, db, slot);
    return serializer.Serialize(db, slot, scene);
}

bool SaveManager::KeepPageStart(Scenario::IScenarioScene& scene)
{
    SQLite::Connection* db = HistoryDb();
    pageStartKept_ = db != nullptr && db->IsOpen() && serializer.Serialize(*db, PageStartSlot, scene);
    if (!pageStartKept_) {
        Debug::DebugManager::Log("page start not kept: a save holds the story as it stands until the next page(" +
                                 (db != nullptr ? db->LastFailure() : std::string("no history database")) + ")");
    }
    return pageStartKept_;
}

SaveManager::Bookkeeping SaveManager::Keep() const
{
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    return Bookkeeping{preference != nullptr ? preference->lastsaveid : 0,
                       preference != nullptr ? preference->lastquicksaveid : 0, nextBacklogId};
}

bool SaveManager::KeepSlotRows(SQLite::Connection& db, int slot)
{
    // One that could not be let go after an earlier save is used again.
    if (!KeptAttached(db) && !db.Execute((std::string("ATTACH DATABASE ':memory:' AS ") + KeptSchema + ";").c_str()))
        return false;
    for (const char* table : SaveSchema::SlotTableNames()) {
        const std::string kept = std::string(KeptSchema) + "." + table;
        const std::string sql = "DROP TABLE IF EXISTS " + kept + "; CREATE TABLE " + kept + " AS SELECT * FROM main." +
                                table + " WHERE " + SlotColumn(table) + " = " + std::to_string(slot) + ";";
        if (!db.Execute(sql.c_str())) {
            DropKeptRows(db);
            return false;
        }
    }
    keptSlot_ = slot;
    return true;
}

bool SaveManager::PutBackSlotRows(SQLite::Connection& db, int slot)
{
    if (keptSlot_ != slot) return false;
    // One unit: the failed save's rows go only together with the kept ones coming back.
    SQLite::Transaction unit(db);
    bool ok = unit.IsOpen() && Delete(db, slot);
    for (const char* table : SaveSchema::SlotTableNames()) {
        const std::string sql = std::string("INSERT INTO main.") + table + " SELECT * FROM " + KeptSchema + "." + table + ";";
        ok = ok && db.Execute(sql.c_str());
    }
    // The preferences written with the save held its ids; they hold the ones from before again.
    if (ok) {
        if (Variable::Preference* preference = Variable::Preference::GetInstance()) preference->Serialize(db);
    }
    return unit.Finish(ok);
}

void SaveManager::DropKeptRows(SQLite::Connection& db)
{
    keptSlot_ = NoSlot;
    if (KeptAttached(db)) db.Execute((std::string("DETACH DATABASE ") + KeptSchema + ";").c_str());
}

bool SaveManager::WriteBack(int slot)
{
    const bool saved = slot >= 0 && pending_ && pending_->slot == slot;
    const Bookkeeping before = saved ? pending_->before : Bookkeeping{};
    pending_.reset();
    slotMayBeLost_ = false;
    auto* databases = DataBaseManager::GetInstance();
    if (databases == nullptr || databases->CommitSaveDb()) {
        if (databases != nullptr) DropKeptRows(databases->GetSaveDb());
        // The picture follows the rows only once they are stored.
        if (saved && slot < FirstBacklogSlot) CopyThumbnailToSlot(slot);
        return true;
    }
    Debug::DebugManager::Log(WithSlot("save error(%d): the save file could not be written", slot));
    SQLite::Connection& db = databases->GetSaveDb();
    if (saved) {
        if (Variable::Preference* preference = Variable::Preference::GetInstance()) {
            preference->lastsaveid = before.lastsaveid;
            preference->lastquicksaveid = before.lastquicksaveid;
        }
        nextBacklogId = before.nextBacklogId;
        // What the file does not hold must not show as saved for the rest of the run: the slot's
        // rows from before come back from memory.
        if (!PutBackSlotRows(db, slot)) {
            // The save database refuses even that: the slot holds the save that failed, which a
            // later write of the file stores, and its picture follows it (or it shows none), so
            // the slot never shows one save's date with another's picture.
            slotMayBeLost_ = true;
            Debug::DebugManager::Log(WithSlot("save error(%d): the slot's previous save could not be put back: ", slot) +
                                     databases->SaveDbFailure());
            if (slot < FirstBacklogSlot && !CopyThumbnailToSlot(slot)) Drawing::SaveThumbnail::RemoveSlotPicture(slot);
        }
    }
    DropKeptRows(db);
    return false;
}

bool SaveManager::SaveBacklog(Scenario::IScenarioScene& scene)
{
    SQLite::Connection* db = HistoryDb();
    if (db == nullptr || !db->IsOpen()) return false;
    const int id = nextBacklogId > 0 ? nextBacklogId : FirstBacklogSlot;
    const bool ok = StoreSlot(*db, id, scene);
    if (!ok) Debug::DebugManager::Log(WithSlot("backlog save error(%d): ", id) + db->LastFailure());
    // The id moves on either way: backlog record i stays paired with snapshot 500 + i.
    nextBacklogId = id + 1;
    return ok;
}

bool SaveManager::Load(Scenario::IScenarioScene& scene, int slot)
{
    SQLite::Connection* db = SaveDb();
    if (db == nullptr || !PlayDataSerializer::Exists(*db, slot)) {
        Debug::DebugManager::Log(WithSlot("no playdata(%d)", slot));
        return false;
    }
    // A slot that is refused leaves the sounds and the backlog as they are.
    if (!PlayDataSerializer::Restorable(*db, slot)) return false;
    if (auto* sounds = Audio::SoundManager::GetInstance()) sounds->Clear();
    if (SQLite::Connection* history = HistoryDb()) DeleteBacklog(*history);
    return serializer.Deserialize(slot, *db, scene);
}

bool SaveManager::Validate(int slot, SQLite::Connection& connection)
{
    if (PlayDataSerializer::Exists(connection, slot)) return true;
    // What is left of a slot without its play data can never be loaded: all of it goes.
    Delete(connection, slot);
    if (slot >= 0 && slot < FirstQuickSlot) {
        std::error_code ignored;
        std::filesystem::remove(GetSlotThumbnailPath(slot), ignored);
    }
    return false;
}

bool SaveManager::Delete(SQLite::Connection& connection, int slot)
{
    return DeleteEveryTable("@ = ?", [&](const std::string& sql) { return PlayDataSerializer::ExecuteForSlot(connection, sql.c_str(), slot); });
}

bool SaveManager::DeleteQuickSaves(SQLite::Connection& connection)
{
    return DeleteEveryTable("@ >= ? and @ <= ?",
                            [&](const std::string& sql) { return PlayDataSerializer::ExecuteForQuickRange(sql.c_str(), connection); });
}

bool SaveManager::DeleteBacklog(SQLite::Connection& connection)
{
    const bool ok = DeleteEveryTable("@ >= ?", [&](const std::string& sql) {
        return PlayDataSerializer::ExecuteForSlot(connection, sql.c_str(), FirstBacklogSlot);
    });
    nextBacklogId = FirstBacklogSlot;
    // Backlog record i belongs to snapshot 500 + i: the records go with the snapshots.
    BacklogSnapshotsDropped();
    return ok;
}

void SaveManager::CaptureThumbnail() { Drawing::SaveThumbnail::CaptureThumbnail(); }
bool SaveManager::CopyThumbnailToSlot(int slot) { return Drawing::SaveThumbnail::CopyThumbnailToSlot(slot); }
std::string SaveManager::GetSlotThumbnailPath(int slot) { return Drawing::SaveThumbnail::GetSlotThumbnailPath(slot); }
std::string SaveManager::GetThumbnailPath() { return Drawing::SaveThumbnail::GetThumbnailPath(); }

}  // namespace IO
