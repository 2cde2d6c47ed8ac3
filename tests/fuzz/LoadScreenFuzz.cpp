// A save slot crafted by the input (FuzzDatabase.h) loaded as a player loads it: the load screen
// opened over a running story or from the title (the input's first byte says which), slot 001
// chosen and the question answered yes; whatever follows plays for a few frames. A slot is
// restored or refused with a log line, the screen stays usable; never a crash or a hang.

#include "FuzzEngine.h"
#include "FuzzDatabase.h"
#include "FuzzTarget.h"
#include "scenes/SaveLoadScene.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SceneManager.h"

ZANDREL_FUZZ_TARGET(LoadScreen)
{
    Fuzz::Engine* engine = Fuzz::Engine::Use();
    Scenes::SceneManager* scenes = Scenes::SceneManager::GetInstance();
    if (engine == nullptr || scenes == nullptr || size == 0) return;
    constexpr int Slot = 0;  // shown as 001
    constexpr int YesAnswer = 2;
    Scenes::Scene* screen = nullptr;
    if ((data[0] & 2) != 0) {
        if (!engine->StartStory("stage")) return;
        engine->AdvanceFrames(2);
        auto* story = dynamic_cast<Scenes::ScenarioScene*>(scenes->current);
        if (story == nullptr) return;
        screen = story->OpenOver("SaveLoadScene", false, Scenes::SaveLoadScene::LoadMode);
    } else if (auto* load = dynamic_cast<Scenes::SaveLoadScene*>(scenes->CreateScene("SaveLoadScene"))) {
        load->SetOpenMode(Scenes::SaveLoadScene::LoadMode);
        scenes->ReplaceScene(load, scenes->current);
        scenes->DiscardOtherScenes();
        screen = load;
    }
    if (screen == nullptr) return;
    engine->AdvanceFrames(2);
    {
        const Fuzz::CraftedDatabase slot = Fuzz::CraftedDatabase::SaveSlot(data, size, Slot);
        if (!slot.Made() || scenes->current != screen) return;
        screen->OnDialogResult("000", YesAnswer);
        engine->AdvanceFrames(12, 3);
    }
}
