// Whole scripts played on the engine: the input is the story's start script (CP932 text, as a
// game ships it), played from a new story for a bounded number of frames with the Enter key
// going down now and then; in the middle the story is saved into a slot and loaded back, and
// played on. Whatever the script says, the engine ends every frame, never crashes and never
// grows without bound.

#include <fstream>

#include "FuzzEngine.h"
#include "FuzzTarget.h"
#include "scenario/SaveManager.h"

ZANDREL_FUZZ_TARGET(Script)
{
    Fuzz::Engine* engine = Fuzz::Engine::Use();
    if (engine == nullptr) return;
    {
        std::ofstream script(engine->ScenarioFolder() / "fuzz.qv", std::ios::binary | std::ios::trunc);
        script.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (!engine->StartStory("fuzz")) return;
    constexpr int Slot = 7;
    engine->AdvanceFrames(24, 4);
    IO::SaveManager* saves = IO::SaveManager::GetInstance();
    if (Scenario::IScenarioScene* story = engine->Story(); story != nullptr && saves != nullptr) saves->Save(Slot, *story);
    engine->AdvanceFrames(8, 4);
    if (Scenario::IScenarioScene* story = engine->Story(); story != nullptr && saves != nullptr) saves->Load(*story, Slot);
    engine->AdvanceFrames(24, 4);
}
