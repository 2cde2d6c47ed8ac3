#pragma once

// The backlog: the pages read in this play, four at a time with the oldest of the four on top,
// each with its speaker's name and face, its text, a button that replays its voice and one that
// takes the story back to it. Monologue pages show a button that opens their text in the
// backlog's own message window; a mark stands where the player once jumped back.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/Control.h"
#include "objects/BoardObject.h"
#include "objects/LayoutObject.h"
#include "objects/Text.h"
#include "scenes/OpenedFromStory.h"
#include "scenes/Scene.h"
#include "sqlite/Connection.h"
#include "windows/HistoryTextBox.h"

namespace Controls {
class Button;
class Scrollbar;
}

namespace Scenario {
class IScenarioScene;
}

namespace Setting {
class SettingFont;
}

namespace Scenes {

// Rendered row texts kept across one refresh of the rows: a record that only moves to another row
// keeps its letters instead of having every glyph drawn again. Keyed by what a text shows (font
// kind and content); whatever is not taken back goes at the end of the refresh.
class RowTextPool {
public:
    // Takes the letters of `text` under `key` (nothing for an empty text); `text` is left empty.
    void Keep(const std::string& key, Objects::Text& text);
    // Gives letters kept under `key` to `text` as they were; false when none are kept.
    bool Take(const std::string& key, Objects::Text& text);
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::vector<std::unique_ptr<Objects::TextLetter>> letters;
        std::string text;
        int penX = 0;
        int penY = 0;
        int revealedCount = 0;
    };
    std::multimap<std::string, Entry> entries_;
};

// One row of the backlog, drawn from its own copy of the layout "History_Box". Not an object of
// the scene's object manager: the scene hands it the mouse events.
class HistoryDataParts : public Controls::Control {
public:
    HistoryDataParts() = default;
    ~HistoryDataParts() override = default;

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void DrawWithParent(const Objects::Transform*) override { Draw(); }
    void Draw() override;

    void OnLeftButtonDown(Input::Point& point) override { layout.OnLeftButtonDown(point); }
    void OnLeftButtonUp(Input::Point& point) override { layout.OnLeftButtonUp(point); }
    void OnMouseMove(Input::Point& point) override { layout.OnMouseMove(point); }

    // Shows the row as its speaker asks: a monologue, a jump-back mark or a spoken page.
    void ShowRecord();
    void ShowMonologueRow();
    void ShowSceneBackRow();
    void ShowDialogueRow();
    // Moves every part of the row (the row's own position stays).
    void MoveBy(int dx, int dy);
    // The name as shown: cut before the first "%" that is not its first character.
    static std::string GetDisplayName(const std::string& speakerName);

    // Which of the row's buttons and marks show; the face and both texts are hidden and cleared.
    void ShowParts(bool monologue, bool mark, bool voiceButton, bool returnButton);
    // Hands the row's rendered name and body to `pool` for the next filling of the rows.
    void KeepTexts(RowTextPool& pool);

    Controls::Button* VoiceButton() const;
    Controls::Button* ReturnButton() const;
    Controls::Button* MonologueButton() const;
    const std::string& GetVoiceName() const { return voice; }
    const std::string& GetSpeaker() const { return speaker; }
    const std::string& GetText() const { return text; }

    std::string voice;
    Objects::LayoutObject layout;
    int recordIndex = 0;
    std::string speaker;
    std::string text;
    Objects::Text nameText;
    Objects::Text bodyText;
    int faceU = -1;
    int faceV = -1;
    // Rendered texts to take back from while the scene fills the rows; none otherwise.
    RowTextPool* pool = nullptr;

private:
    // The text rendered in `font`, or taken from the pool when it holds the same.
    void SetText(Objects::Text& target, const std::string& content, const Setting::SettingFont& font);
    // What the name and body texts were rendered from (their keys in a pool).
    std::string nameKey_;
    std::string bodyKey_;
};

class HistoryScene : public Scene, public IOpenedFromStory {
public:
    static constexpr int RowCount = 4;
    static constexpr int SnapshotBase = 500;

    void SetBackdrop(std::unique_ptr<Objects::BoardObject> picture) override { backdrop = std::move(picture); }

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Render() override;
    // Every voice goes (the page voice the story paused, the rows' replays) before the story
    // below resumes its voices.
    void Leave() override;

    void OnLeftButtonDown(Input::Point& point) override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnRightButtonUp(Input::Point& point) override;
    void OnWheel(std::int32_t delta) override;
    void OnMouseMove(Input::Point& point) override;

    void BindScrollButtons();
    void BindScrollbar();
    void SetUpRows();
    void SetUpTextBox();
    void ScrollUpPage(Controls::Control* sender = nullptr);
    void ScrollUp(Controls::Control* sender = nullptr);
    void ScrollDown(Controls::Control* sender = nullptr);
    void ScrollDownPage(Controls::Control* sender = nullptr);
    void OnScrollbarChanged(Controls::Control* sender);
    void UpdateScrollbar(int newTop);
    void RefreshRows();
    void FillRow(SQLite::PreparedStatement* faceQuery, HistoryDataParts& row, const std::string& rowSpeaker,
                 const std::string& rowVoice, const std::string& rowText);
    void OnReplayVoice(Controls::Control* sender);
    void OnShowMonologue(Controls::Control* sender);
    void OnJumpBack(Controls::Control* sender);
    void ShowMonologue(const std::string& monologue);
    // Restores the jump-back snapshot `slot` of the history database into the story below and
    // returns to it there; false (nothing changed) without the snapshot or without a story.
    bool JumpBack(int slot);
    // A jump-back mark in the backlog, and a snapshot of the restored page under its id.
    void AddSceneBackRecord(Scenario::IScenarioScene& story);

    // The first record the list may show: the last four stand in the rows.
    int LastTop() const { return recordCount - RowCount > 0 ? recordCount - RowCount : 0; }
    bool TextBoxHidden() const { return textBox.openState == Objects::TextBoxClosed; }

    Controls::Scrollbar* scrollbar = nullptr;
    std::array<HistoryDataParts, RowCount> rows;
    int top = 0;
    int recordCount = 0;
    Objects::HistoryTextBox textBox;
    bool textBoxSet = false;
    // The picture of the story, handed over by the story when it opens the backlog.
    std::unique_ptr<Objects::BoardObject> backdrop;

private:
    void ScrollTo(int newTop);
    void RemoveVoices();
    RowTextPool textPool_;
    bool left_ = false;
};

}  // namespace Scenes
