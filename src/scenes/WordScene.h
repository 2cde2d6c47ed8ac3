#pragma once

// The dictionary: the glossary's terms under eleven kana tabs, ten rows at a time with a
// scrollbar, locked terms as question marks, and the title and explanation of a chosen term.
// Choosing an unlocked term marks it as read (its variable becomes 2).

#include <array>
#include <string>
#include <vector>

#include "controls/WordItem.h"
#include "objects/Text.h"
#include "scenes/Scene.h"

namespace Scenes {

struct DictionaryEntry {
    int kanaGroup = 0;
    std::string word;
    std::string explanation;
    std::string variableName;
};

class WordScene : public Scene {
public:
    static constexpr int TabCount = 11;
    static constexpr int RowCount = 10;

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Render() override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;

    // Click handlers: a kana tab, a moved scrollbar thumb, a list row.
    void OnTabClicked(Controls::Control* sender);
    void OnScrolled(Controls::Control* sender);
    void OnItemClicked(Controls::Control* sender);

    // The terms of kana group 0 to 10 from the first row on; other groups do nothing.
    void LoadKanaGroup(int group);
    // The list from entry `start` on; nothing when `start` is past the last entry.
    void ShowFrom(int start);
    void RefreshHighlight();

    int scrollOffset = 0;
    int selectedEntry = -1;
    std::array<Controls::WordItem, RowCount> items;
    std::vector<DictionaryEntry> entries;
    Objects::Text titleText;
    Objects::Text explanationText;

private:
    void ShowRow(int row, int entry);
    void SetChosenText(Objects::Text& text, const std::string& content);
};

}  // namespace Scenes
