#include "variable/Preference.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <utility>

#include "debug/DebugManager.h"
#include "io/SaveSchema.h"
#include "sqlite/PreparedStatement.h"
#include "sqlite/Transaction.h"

namespace Variable {
namespace {

// Whether systemdata's row 0 holds `values` (the statement's order; the version is not compared).
bool OptionsRowHolds(SQLite::Connection& saveDb, const std::array<int, 17>& values)
{
    auto row = saveDb.Prepare("SELECT " + IO::SaveSchema::ColumnsOf(saveDb, "systemdata") + " FROM systemdata WHERE id = 0");
    if (!row || !row->StepRow() || row->ColumnCount() < 18) return false;
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (row->ColumnIsNull(static_cast<int>(i) + 1) || row->ColumnInt(static_cast<int>(i) + 1) != values[i]) return false;
    }
    return true;
}

// Each voice switch's play value by name, as the table's first rows (the ones the list is built
// from) hold it; the first row of a name.
std::map<std::string, int> StoredSwitches(SQLite::Connection& saveDb)
{
    std::map<std::string, int> stored;
    auto rows = saveDb.Prepare("SELECT play, name FROM charactervoicedata");
    std::string name;
    for (std::size_t row = 0; rows && row < MaxCharacterVoices && rows->StepRow(); ++row) {
        if (rows->ColumnName(1, name) && !rows->ColumnIsNull(0)) stored.emplace(name, rows->ColumnInt(0));
    }
    return stored;
}

}  // namespace

double VolumeForLevel(int level)
{
    return VolumeLevels[static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(VolumeLevels.size()) - 1))];
}

Preference::Preference() { Reset(); }

void Preference::Reset()
{
    messagespeed = 2;
    automodespeed = 1;
    skipmode = 0;
    jumpmode = 1;
    selectstop = 1;
    fullscreen = 0;
    heroinefacevisible = 1;
    cursorautomode = 0;
    designcursor = 0;
    screenfade = 1;
    bgmvolume = sevolume = voicevolume = 3;
    voicebgmcontrol = 1;
}

std::array<double, 3> Preference::MasterVolumes() const
{
    return {VolumeForLevel(bgmvolume), VolumeForLevel(sevolume), VolumeForLevel(voicevolume)};
}

void Preference::ApplyVolumes()
{
    if (onApplyVolumes) onApplyVolumes(MasterVolumes());
    // The device reset that follows applies the full-screen option.
    if (onDeviceResetDue) onDeviceResetDue();
}

bool Preference::Serialize(SQLite::Connection& saveDb)
{
    // Options that were never read are defaults, not the player's: writing them would replace
    // the player's options.
    if (!optionsRead_) {
        Debug::DebugManager::Log("preference serialize skipped: the options were not read completely");
        return false;
    }
    auto stmt = saveDb.Prepare(
        "UPDATE systemdata SET version = ?, lastsaveid = ?, lastquicksaveid = ?, messagespeed = ?, automodespeed = ?, "
        "skipmode = ?, jumpmode = ?, selectstop = ?, fullscreen = ?, heroinefacevisible = ?, cursorautomode = "
        "?,designcursor = ?, screenfade = ?, bgmvolume = ?, sevolume = ?, voicevolume = ?, voicebgmcontrol = ? where "
        "id = 0");
    if (!stmt) {
        Debug::DebugManager::Log("preference serialize error");
        return false;
    }
    const std::array<int, 17> values = OptionValues();
    if (OptionsRowHolds(saveDb, values)) return true;
    SQLite::Transaction transaction(saveDb);
    bool ok = true;
    for (int i = 0; ok && i < static_cast<int>(values.size()); ++i) ok = stmt->BindInt(i + 1, values[i]);
    if (transaction.Finish(ok && stmt->StepDone())) return true;
    Debug::DebugManager::Log("preference serialize error: " + saveDb.LastFailure());
    return false;
}

std::array<int, 17> Preference::OptionValues() const
{
    return {0,            lastsaveid, lastquicksaveid, messagespeed,       automodespeed,  skipmode,
            jumpmode,     selectstop, fullscreen,      heroinefacevisible, cursorautomode, designcursor,
            screenfade,   bgmvolume,  sevolume,        voicevolume,        voicebgmcontrol};
}

bool Preference::SerializeCharacterVoices(SQLite::Connection& saveDb)
{
    auto stmt = saveDb.Prepare("UPDATE charactervoicedata set play = ? where name = ?");
    if (!stmt) {
        Debug::DebugManager::Log("deserialize charactervoice error");
        return false;
    }
    // Only the switches the table does not hold: each update looks through the whole table (its
    // names have no index), so a long table would make every write of the list a long one.
    // Entries of one name update the same rows: the last of them in the list is what stays.
    std::map<std::string, int> wanted;
    for (const auto& voice : characterVoices_) wanted[voice->name] = voice->play.load();
    const std::map<std::string, int> stored = StoredSwitches(saveDb);
    std::vector<std::pair<std::string, int>> changed;
    for (const auto& [name, play] : wanted) {
        const auto row = stored.find(name);
        if (row == stored.end() || row->second != play) changed.emplace_back(name, play);
    }
    if (changed.empty()) return true;
    SQLite::Transaction transaction(saveDb);
    for (const auto& [name, play] : changed) {
        // A switch whose row is missing or fails is skipped; the others still go in.
        stmt->Reset();
        stmt->BindInt(1, play);
        stmt->BindText(2, name);
        stmt->Step();
    }
    if (transaction.Commit()) return true;
    Debug::DebugManager::Log("charactervoice serialize error: " + saveDb.LastFailure());
    return false;
}

bool Preference::Deserialize(SQLite::Connection& saveDb)
{
    // By name: a later version's file may hold more columns, in any order.
    auto stmt = saveDb.Prepare("SELECT " + IO::SaveSchema::ColumnsOf(saveDb, "systemdata") + " FROM systemdata");
    const int rc = stmt ? stmt->Step() : SQLITE_ERROR;
    if (rc != SQLITE_ROW || stmt->ColumnCount() < 18) {
        const std::string& failure = saveDb.LastFailure();
        Debug::DebugManager::Log("preference deserialize error" + (failure.empty() ? "" : ": " + failure));
        // A table without its row holds no options to lose; a table that could not be read does.
        optionsRead_ = rc == SQLITE_DONE;
        return false;
    }
    optionsRead_ = true;
    int* const fields[] = {&lastsaveid,     &lastquicksaveid, &messagespeed,       &automodespeed,
                           &skipmode,       &jumpmode,        &selectstop,         &fullscreen,
                           &heroinefacevisible, &cursorautomode, &designcursor,    &screenfade,
                           &bgmvolume,      &sevolume,        &voicevolume,        &voicebgmcontrol};
    for (int i = 0; i < static_cast<int>(std::size(fields)); ++i) *fields[i] = stmt->ColumnInt(i + 2);
    return true;
}

bool Preference::DeserializeCharacterVoices(SQLite::Connection& saveDb)
{
    auto stmt = saveDb.Prepare("SELECT play, name FROM charactervoicedata");
    if (!stmt) {
        Debug::DebugManager::Log("deserialize charactervoice error");
        return false;
    }
    stmt->LimitRows(MaxCharacterVoices, "charactervoicedata");
    ClearCharacterVoices();
    int rc;
    while ((rc = stmt->Step()) == SQLITE_ROW) {
        auto voice = std::make_unique<CharacterVoice>();
        if (!stmt->ColumnName(1, voice->name)) continue;
        voice->play = stmt->ColumnInt(0);
        characterVoices_.push_back(std::move(voice));
    }
    // The switches read so far are kept: they are written back by name only, so a list cut short
    // loses nothing of the rows it misses.
    if (rc == SQLITE_DONE) return true;
    Debug::DebugManager::Log("deserialize charactervoice error: " + saveDb.LastFailure());
    return false;
}

Preference::CharacterVoice* Preference::GetCharacterVoice(int index) const
{
    if (index < 0 || index >= CharacterVoiceCount()) return nullptr;
    return characterVoices_[static_cast<std::size_t>(index)].get();
}

std::string Preference::GetCharacterVoiceName(int index) const
{
    const CharacterVoice* voice = GetCharacterVoice(index);
    return voice != nullptr ? voice->name : std::string();
}

}  // namespace Variable
