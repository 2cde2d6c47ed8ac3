/*
 * Shows the story's backlog: a fixed set of row boxes displays a window of the history records,
 * scrolled by four buttons, the mouse wheel or a scrollbar, all of which end in RefreshRows. Each
 * row (HistoryDataParts) is a loaded layout shifted to its box, laid out by speaker as a dialogue,
 * monologue or scene-back row, with a face cut from the history table and name and body texts.
 * RefreshRows parks every row's texts in a RowTextPool by content before refilling, so a record
 * that only moves to another row reuses its letters instead of rebuilding them. Row buttons carry
 * their row number in their names, which the click handlers parse back to replay a voice, open a
 * monologue in a text box, or restore the story from the record's snapshot. While that text box is
 * shown, input only closes it.
 */
#include "scenes/HistoryScene.h"

#include <cstdio>
#include <vector>

#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "controls/Scrollbar.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "io/DataBaseManager.h"
#include "debug/DebugManager.h"
#include "scenario/HistoryManager.h"
#include "scenario/SaveManager.h"
#include "scenario/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"
#include "scenes/ScreenBackdrop.h"
#include "setting/SettingManager.h"
#include "utility/TextUtility.h"
#include "variable/PlayData.h"

namespace Scenes {
namespace {

// The sound type used by the replay, stop and remove calls below.
constexpr int VoiceType = 2;
// FillRow takes the last matching row; no row leaves the face hidden.
constexpr const char* FaceQuery = "SELECT u, v FROM history WHERE name = ?";

std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\f\v";
    // An all-blank or empty text gives an empty string.
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void SetButtonShown(Controls::Button* button, bool shown)
{
    if (button == nullptr) return;
    button->clickEffect = Controls::EnlargeEffect;
    button->visible = shown ? 1 : 0;
}

void SetShown(Objects::Object* object, bool shown)
{
    if (object != nullptr) object->visible = shown ? 1 : 0;
}

// The number a row's button carries at the end of its name ("history_voice02" gives 2), or -1.
int RowFromName(const std::string& name, const char* format)
{
    int row = -1;
    char rest = 0;
    // Only a count of exactly 1 passes: a character after the digits is matched by %c and gives 2,
    // so "history_voice02x" yields -1.
    if (std::sscanf(name.c_str(), format, &row, &rest) != 1) return -1;
    return row >= 0 && row < HistoryScene::RowCount ? row : -1;
}

// A kept text's key: which of the two texts, and what it shows.
std::string PoolKey(bool name, const std::string& content) { return (name ? "name\n" : "body\n") + content; }

std::string FontKey(const Setting::SettingFont& font) { return Utility::AppendTwoDigits(font.Name, font.size); }

void SetRowText(Objects::Text& text, const std::string& content, const Setting::SettingFont& font)
{
    // The name and the shadow, outline and colour flags come from the font setting.
    text.SetText(content, FontKey(font), font.foreColor, font.withShadow, font.withLine, font.foreColor,
                 font.shadowColor, font.lineColor);
    // Every letter is made fully opaque, so the row shows whole at once; letters without a board
    // or vertex are skipped.
    for (const auto& letter : text.letters) {
        if (letter->board != nullptr && letter->board->vertex) letter->board->vertex->alpha = 255;
    }
}

}  // namespace

// Kept texts ---------------------------------------------------------------------------------------

void RowTextPool::Keep(const std::string& key, Objects::Text& text)
{
    // A text without letters is not kept, so an empty name or body leaves no entry.
    if (text.letters.empty()) return;
    Entry entry;
    entry.letters = std::move(text.letters);
    entry.text = std::move(text.text);
    entry.penX = text.penX;
    entry.penY = text.penY;
    entry.revealedCount = text.revealedCount;
    entries_.emplace(key, std::move(entry));
    // Once the members have been moved into the entry, the text is cleared so it keeps no leftover
    // state.
    text.Clear();
}

bool RowTextPool::Take(const std::string& key, Objects::Text& text)
{
    auto found = entries_.find(key);
    // No text kept under this key: the caller builds the text anew.
    if (found == entries_.end()) return false;
    Entry& entry = found->second;
    text.Clear();
    text.letters = std::move(entry.letters);
    text.text = std::move(entry.text);
    text.penX = entry.penX;
    text.penY = entry.penY;
    text.revealedCount = entry.revealedCount;
    // The entry is removed, so a kept text is handed out at most once.
    entries_.erase(found);
    return true;
}

// Rows ---------------------------------------------------------------------------------------------

void HistoryDataParts::Initialize()
{
    // Every row loads its own copy of the box layout at the origin; SetUpRows shifts it to its box
    // with MoveBy.
    layout.Load("History_Box");
    layout.visible = 1;
    layout.alpha = 255;
    // The name and body texts start at their anchors in the layout, and MoveBy later shifts them
    // with the layout.
    if (const Objects::Object* anchor = layout.FindChild("textbox_name1")) {
        nameText.x = anchor->x;
        nameText.y = anchor->y;
    }
    if (const Objects::Object* anchor = layout.FindChild("textbox1")) {
        bodyText.x = anchor->x;
        bodyText.y = anchor->y;
    }
    // Lays out the row from whatever speaker, voice and text it holds at this point.
    ShowRecord();
}

void HistoryDataParts::Finalize()
{
    layout.Finalize();
    nameText.Clear();
    bodyText.Clear();
}

void HistoryDataParts::Update()
{
    if (visible == 0) return;
    layout.Update();
}

void HistoryDataParts::Draw()
{
    if (visible == 0) return;
    layout.Draw();
    if (nameText.visible != 0) nameText.Draw();
    if (bodyText.visible != 0) bodyText.Draw();
}

Controls::Button* HistoryDataParts::VoiceButton() const
{
    // Searched by part of the name, because SetUpRows appends the row number to each button's
    // name.
    return dynamic_cast<Controls::Button*>(layout.FindChildContaining("history_voice"));
}

Controls::Button* HistoryDataParts::ReturnButton() const
{
    return dynamic_cast<Controls::Button*>(layout.FindChildContaining("history_return"));
}

Controls::Button* HistoryDataParts::MonologueButton() const
{
    return dynamic_cast<Controls::Button*>(layout.FindChildContaining("history_monologue"));
}

void HistoryDataParts::ShowRecord()
{
    // Monologue and scene-back rows are told apart by their reserved speaker names; any other
    // speaker is a dialogue row.
    if (speaker == Scenario::MonologueSpeaker) {
        ShowMonologueRow();
    } else if (speaker == Scenario::SceneBackSpeaker) {
        ShowSceneBackRow();
    } else {
        ShowDialogueRow();
    }
}

// Every kind of row goes through here first: it sets which buttons and marks show, hides the face
// and empties both texts and their keys, so a refilled row never shows the previous record's name
// or body.
void HistoryDataParts::ShowParts(bool monologue, bool mark, bool voiceButton, bool returnButton)
{
    SetButtonShown(MonologueButton(), monologue);
    SetShown(layout.FindChild("history_rts1"), mark);
    SetButtonShown(VoiceButton(), voiceButton);
    SetButtonShown(ReturnButton(), returnButton);
    SetShown(layout.FindChild("history_chara"), false);
    nameText.Clear();
    nameText.visible = 0;
    nameKey_.clear();
    bodyText.Clear();
    bodyText.visible = 0;
    bodyKey_.clear();
}

// A monologue row shows its button and the return button but no text; the text opens in the
// screen's text box.
void HistoryDataParts::ShowMonologueRow() { ShowParts(true, false, false, true); }

// A scene-back row shows only its mark, with no buttons and no text.
void HistoryDataParts::ShowSceneBackRow() { ShowParts(false, true, false, false); }

void HistoryDataParts::ShowDialogueRow()
{
    // The voice button shows only for a record that has a voice.
    ShowParts(false, false, !voice.empty(), true);
    if (auto* face = dynamic_cast<Objects::BoardObject*>(layout.FindChild("history_chara"))) {
        // -1 in either coordinate means the history table has no face for this speaker.
        if (faceU == -1 || faceV == -1) {
            face->visible = 0;
        } else {
            face->visible = 1;
            if (face->board != nullptr)
                face->board->SetSourcePosition(static_cast<float>(faceU), static_cast<float>(faceV));
        }
    }

    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    // The trimmed speaker is stored back, so the row keeps the trimmed name.
    speaker = Trimmed(speaker);
    std::string shown = GetDisplayName(speaker);
    if (!shown.empty() && settings != nullptr) {
        // The heroine's reserved name is replaced by the player's given name, or by nothing
        // without play data.
        if (shown == Scenario::HeroineSpeaker) {
            const Variable::PlayData* playData = Variable::PlayData::GetInstance();
            shown = playData != nullptr ? playData->givenname : std::string();
        }
        SetText(nameText, shown, settings->history.nameFont);
        // The key is what KeepTexts parks the text under on the next refresh.
        nameKey_ = shown;
    }

    if (!text.empty() && settings != nullptr) {
        text = Trimmed(text);
        SetText(bodyText, text, settings->history.wordFont);
        bodyKey_ = text;
    }
}

void HistoryDataParts::SetText(Objects::Text& target, const std::string& content, const Setting::SettingFont& font)
{
    // The pool is set only during RefreshRows; a kept text with the same content takes the place
    // of a new one.
    if (pool == nullptr || !pool->Take(PoolKey(&target == &nameText, content), target))
        SetRowText(target, content, font);
    target.visible = 1;
}

void HistoryDataParts::KeepTexts(RowTextPool& keep)
{
    // Parked under the keys of the texts shown now; ShowParts clears them afterwards, when the row
    // is refilled.
    keep.Keep(PoolKey(true, nameKey_), nameText);
    keep.Keep(PoolKey(false, bodyKey_), bodyText);
}

// Moves every layout child and both texts by the same offset, so the row keeps its inner
// arrangement.
void HistoryDataParts::MoveBy(int dx, int dy)
{
    for (auto& child : layout.children) {
        child->x += static_cast<float>(dx);
        child->y += static_cast<float>(dy);
    }
    nameText.x += static_cast<float>(dx);
    nameText.y += static_cast<float>(dy);
    bodyText.x += static_cast<float>(dx);
    bodyText.y += static_cast<float>(dy);
}

std::string HistoryDataParts::GetDisplayName(const std::string& speakerName)
{
    const std::size_t percent = speakerName.find('%');
    // A '%' at position 0 leaves the name whole: "Name%2" gives "Name", "%2" stays "%2".
    if (percent != std::string::npos && percent > 0) return speakerName.substr(0, percent);
    return speakerName;
}

// Screen -------------------------------------------------------------------------------------------

void HistoryScene::Initialize()
{
    SetupCamera();
    layout.Load("History");
    layout.visible = 1;
    layout.alpha = 255;
    BindSystemButtons();

    const Scenario::HistoryManager* history = Scenario::HistoryManager::GetInstance();
    // The count is taken once: records added while the screen is open are never shown.
    recordCount = history != nullptr ? history->Count() : 0;
    BindScrollButtons();
    BindScrollbar();
    SetUpRows();
    SetUpTextBox();
    // The screen opens on the newest page, with the scrollbar set before the rows are filled.
    top = LastTop();
    UpdateScrollbar(top);
    RefreshRows();
}

void HistoryScene::BindScrollButtons()
{
    using Handler = void (HistoryScene::*)(Controls::Control*);
    const std::pair<const char*, Handler> buttons[] = {{"history_upup", &HistoryScene::ScrollUpPage},
                                                       {"history_up", &HistoryScene::ScrollUp},
                                                       {"history_down", &HistoryScene::ScrollDown},
                                                       {"history_downdown", &HistoryScene::ScrollDownPage}};
    for (const auto& [buttonName, handler] : buttons) {
        auto* button = dynamic_cast<Controls::Button*>(layout.FindChild(buttonName));
        // A button missing from the layout is skipped.
        if (button == nullptr) continue;
        button->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*button, Controls::EventClick, this, handler);
    }
}

void HistoryScene::BindScrollbar()
{
    scrollbar = dynamic_cast<Controls::Scrollbar*>(layout.FindChild("history_scroll"));
    if (scrollbar != nullptr)
        Controls::Bind(*scrollbar, Controls::EventValueChanged, this, &HistoryScene::OnScrollbarChanged);
}

void HistoryScene::SetUpRows()
{
    for (int i = 0; i < RowCount; ++i) {
        HistoryDataParts& row = rows[i];
        // Row i goes to the box anchor numbered i + 1.
        row.Initialize();
        if (const Objects::Object* anchor = layout.FindChild(Utility::FormatWithNumber("history_box", i + 1)))
            row.MoveBy(static_cast<int>(anchor->x), static_cast<int>(anchor->y));
        // Rows stay hidden until RefreshRows gives them a record.
        row.visible = 0;
        using Handler = void (HistoryScene::*)(Controls::Control*);
        const std::pair<Controls::Button*, Handler> buttons[] = {{row.VoiceButton(), &HistoryScene::OnReplayVoice},
                                                                 {row.ReturnButton(), &HistoryScene::OnJumpBack},
                                                                 {row.MonologueButton(), &HistoryScene::OnShowMonologue}};
        for (const auto& [button, handler] : buttons) {
            if (button == nullptr) continue;
            // The row number appended here is what RowFromName reads back in the click handlers.
            button->name = Utility::AppendTwoDigits(button->name, i);
            button->clickEffect = Controls::EnlargeEffect;
            Controls::Bind(*button, Controls::EventClick, this, handler);
        }
    }
}

void HistoryScene::SetUpTextBox()
{
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    const Setting::TextBoxSetting::TextBox* entry = settings != nullptr ? settings->textBox.FindFirst("history") : nullptr;
    if (entry == nullptr) return;
    textBox.name = "history";
    textBox.Initialize(entry->object, entry->iconFile);
    textBox.Hide();
    textBox.historyFontKey = Utility::FormatWithNumber(entry->font.Name, entry->font.size);
    textBox.historyForeColor = entry->font.foreColor;
    textBox.historyShadowColor = entry->font.shadowColor;
    textBox.historyLineColor = entry->font.lineColor;
    // ShowMonologue does nothing unless this was reached.
    textBoxSet = true;
}

void HistoryScene::ScrollTo(int newTop)
{
    top = newTop;
    UpdateScrollbar(top);
    RefreshRows();
}

// Page up moves back by one page and stops at 0.
void HistoryScene::ScrollUpPage(Controls::Control*) { ScrollTo(top - RowCount > 0 ? top - RowCount : 0); }

void HistoryScene::ScrollUp(Controls::Control*) { ScrollTo(top - 1 > 0 ? top - 1 : 0); }

// Moving down stops at LastTop(), the top of the last full page.
void HistoryScene::ScrollDown(Controls::Control*) { ScrollTo(top + 1 < LastTop() ? top + 1 : LastTop()); }

void HistoryScene::ScrollDownPage(Controls::Control*)
{
    ScrollTo(top + RowCount < LastTop() ? top + RowCount : LastTop());
}

void HistoryScene::UpdateScrollbar(int newTop)
{
    const int n = recordCount - RowCount;
    // The thumb ratio is top over the records beyond one page: with 20 of them, top 10 gives 0.5;
    // when all records fit it is 0.
    SetThumbRatio(scrollbar, n > 0 ? static_cast<double>(newTop) / n : 0.0);
}

void HistoryScene::OnScrollbarChanged(Controls::Control*)
{
    // Ignored while the monologue text box is showing.
    if (!TextBoxHidden()) return;
    // Truncated: a ratio of 0.49 with 20 records beyond one page gives top 9.
    const int newTop = static_cast<int>(ThumbRatio(scrollbar) * (recordCount - RowCount));
    top = newTop > 0 ? newTop : 0;
    RefreshRows();
}

void HistoryScene::RefreshRows()
{
    std::vector<Scenario::HistoryRecord> page;
    if (const Scenario::HistoryManager* history = Scenario::HistoryManager::GetInstance()) {
        // Only the records the rows show, and never one added after the screen opened.
        const int wanted = recordCount - top < RowCount ? recordCount - top : RowCount;
        if (wanted > 0) history->GetPage(top, page);
        if (static_cast<int>(page.size()) > wanted) page.resize(wanted > 0 ? wanted : 0);
    }
    IO::DataBaseManager* databases = IO::DataBaseManager::GetInstance();
    // Prepared once per refresh and shared by every row; without a database the statement is null
    // and no row gets a face.
    std::unique_ptr<SQLite::PreparedStatement> faceQuery =
        databases != nullptr ? databases->GetGameDb().Prepare(FaceQuery) : nullptr;
    // A scroll by one moves three records to other rows: their letters move with them.
    for (HistoryDataParts& row : rows) {
        // Every row is hidden and its texts parked before any row is refilled, so a text can be
        // taken by whatever row now shows its content.
        row.visible = 0;
        row.KeepTexts(textPool_);
        row.pool = &textPool_;
    }
    for (std::size_t k = 0; k < page.size() && k < rows.size(); ++k) {
        HistoryDataParts& row = rows[k];
        row.recordIndex = top + static_cast<int>(k);
        FillRow(faceQuery.get(), row, page[k].speaker, page[k].voice, page[k].text);
        row.visible = 1;
    }
    // Texts not reused are dropped with the pool, and the rows no longer point at it.
    for (HistoryDataParts& row : rows) row.pool = nullptr;
    textPool_.Clear();
}

void HistoryScene::FillRow(SQLite::PreparedStatement* faceQuery, HistoryDataParts& row, const std::string& rowSpeaker,
                           const std::string& rowVoice, const std::string& rowText)
{
    // Only dialogue rows look up a face; the other rows do not show one.
    if (rowSpeaker != Scenario::MonologueSpeaker && rowSpeaker != Scenario::SceneBackSpeaker) {
        int u = -1;
        int v = -1;
        // Without the table (or a statement) no speaker has a face.
        if (faceQuery != nullptr && faceQuery->Reset() && faceQuery->BindText(1, rowSpeaker)) {
            // With several matching rows, the last one's coordinates win.
            while (faceQuery->StepRow()) {
                u = faceQuery->ColumnInt(0);
                v = faceQuery->ColumnInt(1);
            }
        }
        row.faceU = u;
        row.faceV = v;
    }
    row.voice = rowVoice;
    row.speaker = rowSpeaker;
    // The line feed that ends every stored record is no part of the page.
    row.text = !rowText.empty() && rowText.back() == '\n' ? rowText.substr(0, rowText.size() - 1) : rowText;
    // Lays out the row for the values just set.
    row.ShowRecord();
}

void HistoryScene::OnReplayVoice(Controls::Control* sender)
{
    if (sender == nullptr) return;
    const int i = RowFromName(sender->name, "history_voice%02d%c");
    // Row buttons of rows without a voice are hidden, but an empty voice is checked again here.
    if (i < 0 || rows[i].voice.empty()) return;
    Audio::SoundManager* sound = Audio::SoundManager::GetInstance();
    if (sound == nullptr) return;
    // Any voice still playing is stopped first, so only the replayed voice is heard.
    sound->StopType(VoiceType);
    sound->Load(rows[i].voice, VoiceType);
    sound->Play(rows[i].voice, 0);
}

void HistoryScene::OnShowMonologue(Controls::Control* sender)
{
    if (sender == nullptr) return;
    const int i = RowFromName(sender->name, "history_monologue%02d%c");
    if (i >= 0) ShowMonologue(rows[i].text);
}

void HistoryScene::OnJumpBack(Controls::Control* sender)
{
    if (sender == nullptr) return;
    const int i = RowFromName(sender->name, "history_return%02d%c");
    // Each record's snapshot slot is its index offset by SnapshotBase.
    if (i >= 0) JumpBack(SnapshotBase + rows[i].recordIndex);
}

bool HistoryScene::JumpBack(int slot)
{
    IO::SaveManager* saves = IO::SaveManager::GetInstance();
    IO::DataBaseManager* databases = IO::DataBaseManager::GetInstance();
    SceneManager* manager = SceneManager::GetInstance();
    if (saves == nullptr || databases == nullptr || manager == nullptr) return false;
    // A snapshot dropped by a load (the records start again at 0) leaves the button doing nothing.
    if (!saves->Validate(slot, databases->GetHistoryDb())) return false;
    // Only a story screen as caller can be restored into.
    auto* story = dynamic_cast<Scenario::IScenarioScene*>(caller);
    if (story == nullptr) return false;
    // Sounds are cleared before the restore, whether or not it succeeds.
    if (Audio::SoundManager* sound = Audio::SoundManager::GetInstance()) sound->Clear();
    if (!saves->serializer.Deserialize(slot, databases->GetHistoryDb(), *story)) {
        Debug::DebugManager::Log("HistoryScene: jump-back snapshot " + std::to_string(slot) + " could not be restored.\n");
        return false;
    }
    // Done only after a successful restore: the story gains a scene-back record and a saved
    // backlog before the screen is replaced.
    AddSceneBackRecord(*story);
    manager->ReplaceScene(caller, this);
    return true;
}

void HistoryScene::AddSceneBackRecord(Scenario::IScenarioScene& story)
{
    // Every record keeps its snapshot 500 apart: the mark's snapshot takes the next id.
    if (auto* history = Scenario::HistoryManager::GetInstance())
        history->AddRecord("", "", Scenario::SceneBackSpeaker, "", 0);
    // Saved after the record is added, so the saved backlog includes the scene-back record.
    if (IO::SaveManager* saves = IO::SaveManager::GetInstance()) saves->SaveBacklog(story);
}

void HistoryScene::ShowMonologue(const std::string& monologue)
{
    if (monologue.empty() || !textBoxSet) return;
    // Emptied first, so no letters from an earlier monologue are left.
    textBox.body.Clear();
    textBox.body.SetText(monologue, textBox.historyFontKey, textBox.historyForeColor, textBox.body.withShadow,
                         textBox.body.withOutline, textBox.historyForeColor, textBox.historyShadowColor,
                         textBox.historyLineColor);
    textBox.SetOpenState(Objects::TextBoxOpening);
}

// Input: while the monologue window stands open a click only closes it; while it moves nothing
// reacts.
void HistoryScene::OnLeftButtonDown(Input::Point& point)
{
    // The rows get the click as well as the screen layout, since their buttons live in their own
    // layouts.
    if (TextBoxHidden()) {
        layout.OnLeftButtonDown(point);
        for (HistoryDataParts& row : rows) row.OnLeftButtonDown(point);
    } else if (textBox.openState == Objects::TextBoxOpen) {
        textBox.SetOpenState(Objects::TextBoxClosing);
    }
}

void HistoryScene::OnLeftButtonUp(Input::Point& point)
{
    if (!TextBoxHidden()) return;
    layout.OnLeftButtonUp(point);
    for (HistoryDataParts& row : rows) row.OnLeftButtonUp(point);
}

void HistoryScene::OnMouseMove(Input::Point& point)
{
    if (!TextBoxHidden()) return;
    layout.OnMouseMove(point);
    for (HistoryDataParts& row : rows) row.OnMouseMove(point);
}

void HistoryScene::OnRightButtonUp(Input::Point& point)
{
    if (TextBoxHidden()) {
        // Only with the text box hidden does the right button reach the base screen's handling.
        Scene::OnRightButtonUp(point);
    } else if (textBox.openState == Objects::TextBoxOpen) {
        textBox.SetOpenState(Objects::TextBoxClosing);
    }
}

void HistoryScene::OnWheel(std::int32_t delta)
{
    if (!TextBoxHidden()) return;
    // Each wheel notch scrolls by one record; a delta of 0 does nothing.
    if (delta > 0) {
        ScrollUp();
    } else if (delta < 0) {
        ScrollDown();
    }
}

void HistoryScene::Update()
{
    if (backdrop != nullptr) backdrop->Update();
    layout.Update();
    for (HistoryDataParts& row : rows) row.Update();
    // The text box is updated and drawn last, so it lies above the rows.
    textBox.Update();
}

void HistoryScene::Render()
{
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    if (backdrop != nullptr) backdrop->Draw();
    layout.Draw();
    for (HistoryDataParts& row : rows) row.Draw();
    textBox.Draw();
}

void HistoryScene::RemoveVoices()
{
    // The page voice that played when the backlog opened does not come back.
    if (Audio::SoundManager* sound = Audio::SoundManager::GetInstance()) sound->RemoveType(VoiceType);
}

void HistoryScene::Leave()
{
    // Marks that the voices were already removed, so Finalize does not remove them again.
    left_ = true;
    RemoveVoices();
}

void HistoryScene::Finalize()
{
    // Deleted without being left (the other screens cleared): its voices still go. After a
    // Leave the voices playing now are the story's own.
    if (!left_) RemoveVoices();
    // The base screen finishes before the rows and the text box.
    Scene::Finalize();
    for (HistoryDataParts& row : rows) row.Finalize();
    textBox.Finalize();
    backdrop.reset();
    // The scrollbar pointed into the layout, so the pointer is dropped with it.
    scrollbar = nullptr;
}

ZANDREL_REGISTER_SCENE(HistoryScene);

}  // namespace Scenes
