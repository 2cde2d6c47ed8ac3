#pragma once

// The conductor of a running story, as far as it exists yet: the state its message windows see,
// with finished pages going to the backlog.

#include "scenario/HistoryManager.h"
#include "windows/StoryView.h"

namespace Scenario {

class ScenarioConductor : public ConductorView {
public:
    void AddBacklogRecord(std::string_view text, std::string_view voice, std::string_view speaker,
                          std::string_view file, int line) override
    {
        if (auto* history = HistoryManager::GetInstance()) history->AddRecord(text, voice, speaker, file, line);
    }
};

}  // namespace Scenario
