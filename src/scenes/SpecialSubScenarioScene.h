#pragma once

// The memory replay list: the story's memories ten to a page. A locked memory shows its number
// and question marks; an unlocked one its title, with a new mark until it has been watched once.
// Pointing at an unlocked title highlights it and shows its explanation; a click starts the
// memory in a replay screen over the list, which comes back when the replay ends.

#include <array>
#include <string>
#include <vector>

#include "controls/Control.h"
#include "objects/LayoutObject.h"
#include "objects/Text.h"
#include "scenes/Scene.h"
#include "variable/VariableCollector.h"

namespace Scenes {

struct SubScenarioEntry {
    std::string title;
    std::string explanation;
    std::string flag;
    std::string script;
};

// One row of the list: its own small layout and the memory's numbered title.
class SubScenarioItem : public Controls::Control {
public:
    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Draw() override;
    void DrawWithParent(const Objects::Transform*) override {}
    void OnLeftButtonUp(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;
    void OnLeftButtonDown(Input::Point&) override {}

    // Shows memory `number` (from 1) of `shown`.
    void Setup(int number, const SubScenarioEntry* shown);
    // 0 no mark, 1 the new mark, 2 the watched mark; other values leave the marks.
    void ShowMarks(int value);
    // The memory's variable (0 when it does not exist).
    int Value() const;

    int hovered = 0;
    const SubScenarioEntry* entry = nullptr;
    Objects::LayoutObject layout;
    Objects::Text title;

private:
    bool InTitle(const Input::Point& point) const;
};

class SpecialSubScenarioScene : public Scene {
public:
    static constexpr int RowCount = 10;

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Render() override;
    void Resume() override;
    void Back(Controls::Control* sender) override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;

    void LoadEntries();
    void SetupItems();
    void SetupExplanation();
    void BindPageButtons();
    void UpdatePageButtons();
    void ShowPage(int shownPage);
    void PreviousPage(Controls::Control* sender);
    void NextPage(Controls::Control* sender);
    void OnItemEntered(Controls::Control* sender);
    void OnItemClicked(Controls::Control* sender);

    // The play's variables, play data and backlog as they stood before a replay: a replay runs
    // real scripts on them, and what it changes must not stay for the next play.
    struct PlayState {
        bool held = false;
        Variable::VariableCollector<int>::Map variables;
        std::string scriptfile, familyname, givenname, eventgraphic;
        int scriptline = 0, selectflag = 0, ifflags = 0;
    };
    void HoldPlayState();
    void RestorePlayState();

    std::vector<SubScenarioEntry> entries;
    std::array<SubScenarioItem, RowCount> items;
    Objects::Text explanation;
    int page = 0;
    int skipNextResume = 1;
    int isMemory = 1;
    PlayState heldPlay;
};

}  // namespace Scenes
