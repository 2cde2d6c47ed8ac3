#include "variable/Preference.h"

#include <algorithm>

#include "debug/DebugManager.h"
#include "sqlite/PreparedStatement.h"
#include "sqlite/Transaction.h"

namespace Variable {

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
    auto stmt = saveDb.Prepare(
        "UPDATE systemdata SET version = ?, lastsaveid = ?, lastquicksaveid = ?, messagespeed = ?, automodespeed = ?, "
        "skipmode = ?, jumpmode = ?, selectstop = ?, fullscreen = ?, heroinefacevisible = ?, cursorautomode = "
        "?,designcursor = ?, screenfade = ?, bgmvolume = ?, sevolume = ?, voicevolume = ?, voicebgmcontrol = ? where "
        "id = 0");
    if (!stmt) {
        Debug::DebugManager::Log("preference serialize error");
        return false;
    }
    const int values[] = {0,         lastsaveid,         lastquicksaveid, messagespeed,   automodespeed, skipmode,
                          jumpmode,  selectstop,         fullscreen,      heroinefacevisible, cursorautomode,
                          designcursor, screenfade,      bgmvolume,       sevolume,       voicevolume,
                          voicebgmcontrol};
    SQLite::Transaction transaction(saveDb);
    bool ok = true;
    for (int i = 0; ok && i < static_cast<int>(std::size(values)); ++i) ok = stmt->BindInt(i + 1, values[i]);
    return transaction.Finish(ok && stmt->StepDone());
}

bool Preference::SerializeCharacterVoices(SQLite::Connection& saveDb)
{
    auto stmt = saveDb.Prepare("UPDATE charactervoicedata set play = ? where name = ?");
    if (!stmt) {
        Debug::DebugManager::Log("deserialize charactervoice error");
        return false;
    }
    SQLite::Transaction transaction(saveDb);
    for (const auto& voice : characterVoices_) {
        // A switch whose row is missing or fails is skipped; the others still go in.
        stmt->Reset();
        stmt->BindInt(1, voice->play.load());
        stmt->BindText(2, voice->name);
        stmt->Step();
    }
    return transaction.Commit();
}

bool Preference::Deserialize(SQLite::Connection& saveDb)
{
    auto stmt = saveDb.Prepare("SELECT * FROM systemdata");
    if (!stmt || !stmt->StepRow()) {
        Debug::DebugManager::Log("preference deserialize error");
        return false;
    }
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
    ClearCharacterVoices();
    while (stmt->StepRow()) {
        auto voice = std::make_unique<CharacterVoice>();
        voice->play = stmt->ColumnInt(0);
        stmt->ColumnText(1, voice->name);
        characterVoices_.push_back(std::move(voice));
    }
    return true;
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
