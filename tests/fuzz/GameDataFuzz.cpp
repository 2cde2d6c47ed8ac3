// The game database crafted by the input (FuzzDatabase.h: rows added to the shipped one, or the
// whole file's bytes), read by its readers: the play and system variables and the glossary as the
// start-up reads them, an achievement looked up for a flag, and one of the extras screens that
// read their tables (the input's first byte says which), shown for a few frames. A table that
// cannot be read leaves its screen empty, with a log line; never a crash or a hang.

#include <iterator>

#include "FuzzDatabase.h"
#include "FuzzEngine.h"
#include "FuzzTarget.h"
#include "gamedata/AchievementManager.h"
#include "gamedata/TipsManager.h"
#include "io/DataBaseManager.h"
#include "variable/SystemVariableManager.h"
#include "variable/VariableManager.h"

ZANDREL_FUZZ_TARGET(GameData)
{
    constexpr const char* Screens[] = {"WordScene",           "SpecialSoundScene",   "SpecialVoiceScene",
                                       "SpecialSubScenarioScene", "SpecialGraphicScene", "SpecialGroomingScene",
                                       "SpecialMenuScene",    "TitleScene"};
    Fuzz::Engine* engine = Fuzz::Engine::Use();
    IO::DataBaseManager* databases = IO::DataBaseManager::GetInstance();
    if (engine == nullptr || databases == nullptr || size == 0) return;
    const Fuzz::CraftedDatabase game = Fuzz::CraftedDatabase::GameDatabase(data, size);
    if (!game.Made()) return;
    SQLite::Connection& gameDb = databases->GetGameDb();
    if (auto* variables = Variable::VariableManager::GetInstance()) variables->Initialize(gameDb);
    if (auto* system = Variable::SystemVariableManager::GetInstance()) system->Initialize(gameDb);
    if (auto* tips = GameData::TipsManager::GetInstance()) tips->Load(gameDb);
    // The engine's achievements look their flags up in the game database it has open.
    if (auto* achievements = GameData::AchievementManager::GetInstance()) {
        achievements->Notify("achieve_first_choice", 1);
        achievements->Update();
        achievements->Clear();
    }
    engine->ShowScene(Screens[(data[0] >> 1) % std::size(Screens)]);
    engine->AdvanceFrames(8, 3);
}
