// A save slot crafted by the input (FuzzDatabase.h: rows in the shipped schema, or the whole save
// database's bytes) loaded through the save manager into a running story, which then plays on
// for a few frames. A slot is restored or refused with a log line; never a crash, a hang or
// memory beyond what the slot can hold.

#include "FuzzEngine.h"
#include "FuzzDatabase.h"
#include "FuzzTarget.h"
#include "scenario/SaveManager.h"

ZANDREL_FUZZ_TARGET(SaveSlot)
{
    Fuzz::Engine* engine = Fuzz::Engine::Use();
    if (engine == nullptr || !engine->StartStory("stage")) return;
    engine->AdvanceFrames(2);
    constexpr int Slot = 0;  // shown as 001
    {
        const Fuzz::CraftedDatabase slot = Fuzz::CraftedDatabase::SaveSlot(data, size, Slot);
        IO::SaveManager* saves = IO::SaveManager::GetInstance();
        Scenario::IScenarioScene* story = engine->Story();
        if (!slot.Made() || saves == nullptr || story == nullptr) return;
        saves->Load(*story, Slot);
        engine->AdvanceFrames(16, 3);
    }
    engine->AdvanceFrames(4, 3);
}
