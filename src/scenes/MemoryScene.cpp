#include "scenes/MemoryScene.h"

#include "scenes/SceneRegistry.h"
#include "setting/SettingManager.h"

namespace Scenes {

void MemoryScene::BuildTextBoxes()
{
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    if (settings == nullptr) return;
    for (const auto& record : settings->textBox.textBox) {
        // The window takes the text settings of its own name, the design of the replay's record.
        if (record.type == "memory_dialogue") AddTextBox("dialogue", record.isSlide, record.object, record.iconFile);
        else if (record.type == "memory_monologue") AddTextBox("monologue", record.isSlide, record.object, record.iconFile);
    }
}

ZANDREL_REGISTER_SCENE(MemoryScene);

}  // namespace Scenes
