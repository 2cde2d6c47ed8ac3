#pragma once

// The replay of a memory from the extras: a story screen in every respect but its message
// windows, which are the replay's own designs ("memory_dialogue" and "memory_monologue" records)
// under the story's window names, so every script command works unchanged.

#include "scenes/ScenarioScene.h"

namespace Scenes {

class MemoryScene : public ScenarioScene {
public:
    void BuildTextBoxes() override;
};

}  // namespace Scenes
