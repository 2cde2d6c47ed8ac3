// The sounds of a save slot: table sounddata.

#include <cstdio>

#include "audio/SoundManager.h"
#include "debug/DebugManager.h"
#include "sqlite/Connection.h"
#include "sqlite/PreparedStatement.h"
#include "sqlite/Transaction.h"

namespace Audio {

bool SoundManager::Serialize(SQLite::Connection& connection, int slotId)
{
    // Deletion and insertion share one transaction: a failure keeps the slot's previous rows.
    SQLite::Transaction transaction(connection);
    if (!transaction.IsOpen()) return false;
    char sql[128];
    std::snprintf(sql, sizeof sql, "DELETE FROM sounddata WHERE playdata_id = %d", slotId);
    if (!connection.Execute(sql)) return false;
    auto statement = connection.Prepare("INSERT INTO sounddata (playdata_id, filename, type, loop) VALUES (?, ?, ?, ?)");
    if (!statement) return false;
    bool ok = true;
    {
        std::lock_guard lock(lock_);
        for (auto& [name, sound] : sounds_) {
            if (sound->state == SoundStateFadingOut) continue;
            // A music stopped and not yet removed is one that a new music has just replaced:
            // saving it too would bring both back playing.
            const bool music = sound->Kind() == SoundTypeBgm && sound->state != SoundStateStopped;
            const bool loopingEffect = sound->Kind() == SoundTypeSe && sound->loop != 0;
            if (!music && !loopingEffect) continue;
            statement->Reset();
            ok = statement->BindInt(1, slotId) && statement->BindText(2, name) &&
                 statement->BindInt(3, sound->Kind()) && statement->BindInt(4, sound->loop) && statement->StepDone();
            if (!ok) break;
        }
    }
    return transaction.Finish(ok);
}

void SoundManager::Deserialize(SQLite::Connection& connection, int slotId)
{
    Clear();
    char sql[128];
    std::snprintf(sql, sizeof sql, "SELECT filename, type, loop FROM sounddata WHERE playdata_id = %d", slotId);
    auto statement = connection.Prepare(sql);
    if (!statement) {
        char line[64];
        std::snprintf(line, sizeof line, "sound deserialize error(%d)", slotId);
        Debug::DebugManager::Log(line);
        return;
    }
    std::snprintf(sql, sizeof sql, "sounddata(%d)", slotId);
    statement->LimitRows(MaxSlotSounds, sql);
    std::string name;
    while (statement->StepRow()) {
        if (!statement->ColumnName(0, name)) continue;
        const int kind = statement->ColumnInt(1);
        const int loop = statement->ColumnInt(2);
        if (!Load(name, kind)) continue;
        std::lock_guard lock(lock_);
        if (Sound* sound = Find(name)) sound->loop = loop;
    }
    statement.reset();

    // Rows that hold two musics: each later one stopped the one before; only the last plays.
    std::vector<std::string> replaced;
    {
        std::lock_guard lock(lock_);
        for (auto& [name, sound] : sounds_) {
            if (sound->Kind() == SoundTypeBgm && sound->state == SoundStateStopped) replaced.push_back(name);
        }
    }
    for (const std::string& name : replaced) Remove(name);

    PlayType(SoundTypeBgm);
    PlayType(SoundTypeSe);
}

}  // namespace Audio
