// Whole scripts played on the engine: the input is the story's start script (CP932 text, as a
// game ships it), played from a new story for a bounded number of frames with the Enter key
// going down now and then and a left click in a corner of the window (every control on the
// stage is hit-tested); in the middle the story is saved into a slot and loaded back, and played
// on. Whatever the script says, the engine ends every frame, never crashes and never
// grows without bound. A script that jumps on without waiting runs its commands again up to the
// engine's bound of jumps in every frame; a few frames of that show all there is, so the frames
// end early once the story has made a few frames' worth of jumps (the save and the load still
// happen).

#include <fstream>

#include "FuzzEngine.h"
#include "FuzzTarget.h"
#include "scenario/SaveManager.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/ScenarioExecutor.h"

ZANDREL_FUZZ_TARGET(Script)
{
    Fuzz::Engine* engine = Fuzz::Engine::Use();
    if (engine == nullptr) return;
    {
        std::ofstream script(engine->ScenarioFolder() / "fuzz.qv", std::ios::binary | std::ios::trunc);
        script.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (!engine->StartStory("fuzz")) return;
    // A quick-save slot: no picture is written for it.
    constexpr int Slot = 150;
    constexpr std::uint64_t JumpBudget = 2 * Scenario::MaxJumpsPerFrame;
    std::uint64_t jumps = 0, last = 0;
    const Scenario::ScenarioConductor* seen = nullptr;
    const auto jumpedEnough = [&] {
        Scenario::IScenarioScene* story = engine->Story();
        const Scenario::ScenarioConductor* conductor = story != nullptr ? story->GetConductor() : nullptr;
        if (conductor != nullptr) {
            const std::uint64_t now = conductor->JumpCount();
            if (conductor == seen && now >= last) jumps += now - last;
            seen = conductor;
            last = now;
        }
        return jumps >= JumpBudget;
    };
    engine->AdvanceFrames(12, 3, jumpedEnough);
    engine->Click(1, 1);
    engine->AdvanceFrames(1);
    IO::SaveManager* saves = IO::SaveManager::GetInstance();
    if (Scenario::IScenarioScene* story = engine->Story(); story != nullptr && saves != nullptr) saves->Save(Slot, *story);
    engine->AdvanceFrames(2, 3, jumpedEnough);
    if (Scenario::IScenarioScene* story = engine->Story(); story != nullptr && saves != nullptr) saves->Load(*story, Slot);
    engine->AdvanceFrames(12, 3, jumpedEnough);
}
