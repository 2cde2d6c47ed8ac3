/*
 * Runs the word dictionary: numbered tabs each load one kana group of terms from the game
 * database's tips table into a fixed number of item rows. A scrollbar moves a window over the
 * loaded entries when they exceed the rows, and clicking an unlocked term shows its word and
 * explanation in two text boxes. selectedEntry and scrollOffset together decide which row is
 * highlighted, and LoadKanaGroup resets both. Items are not layout children, so the scene draws
 * them and forwards mouse input to them itself.
 */
#include "scenes/WordScene.h"

#include "controls/Button.h"
#include "controls/Scrollbar.h"
#include "drawing/DirectXGraphics.h"
#include "io/DataBaseManager.h"
#include "scenes/ExtrasSupport.h"
#include "scenes/SceneRegistry.h"
#include "setting/SettingManager.h"
#include "utility/TextUtility.h"

namespace Scenes {
namespace {

constexpr const char* TabFormat = "word_%02d";
constexpr const char* ItemFormat = "wordItem%02d";

Controls::Scrollbar* FindScrollbar(const Objects::LayoutObject& layout)
{
    return dynamic_cast<Controls::Scrollbar*>(layout.FindChild("word_scroll"));
}

}  // namespace

void WordScene::Initialize()
{
    SetupCamera();
    layout.Load("Word");
    layout.visible = 1;
    layout.alpha = 255;
    BindSystemButtons();
    // Tabs are numbered from 1 ("word_01"), and tab n loads kana group n-1.
    for (int n = 1; n <= TabCount; ++n) {
        if (Controls::Button* tab = FindButton(layout, NumberedName(TabFormat, n))) {
            tab->clickEffect = Controls::EnlargeEffect;
            Controls::Bind(*tab, Controls::EventClick, this, &WordScene::OnTabClicked);
        }
    }
    if (Controls::Scrollbar* scrollbar = FindScrollbar(layout))
        Controls::Bind(*scrollbar, Controls::EventValueChanged, this, &WordScene::OnScrolled);
    // Item n takes the place of layout box "word_boxNN" and the name "wordItemNN"; an item whose
    // box is missing gets no place, name or click handler.
    for (int n = 1; n <= RowCount; ++n) {
        Controls::WordItem& item = items[n - 1];
        item.Initialize();
        if (const Objects::Object* box = layout.FindChild(NumberedName("word_box%02d", n))) {
            item.x = box->x;
            item.y = box->y;
            item.name = NumberedName(ItemFormat, n);
            Controls::Bind(item, Controls::EventClick, this, &WordScene::OnItemClicked);
        }
    }
    if (const Objects::Object* place = layout.FindChild("word_textbox_title")) {
        titleText.x = place->x;
        titleText.y = place->y;
    }
    if (const Objects::Object* place = layout.FindChild("word_textbox_exp")) {
        explanationText.x = place->x;
        explanationText.y = place->y;
    }
    // The first tab is chosen at start.
    if (auto* first = dynamic_cast<Controls::Control*>(layout.FindChild(NumberedName(TabFormat, 1))))
        OnTabClicked(first);
    selectedEntry = -1;
}

void WordScene::OnTabClicked(Controls::Control* sender)
{
    int number = 0;
    // A sender whose name does not match the tab format is ignored, so no tab changes.
    if (sender == nullptr || !ReadNumberedName(sender->name, TabFormat, number)) return;
    // The tabs act as a radio group.
    for (int n = 1; n <= TabCount; ++n) SetButtonSelected(FindButton(layout, NumberedName(TabFormat, n)), false);
    SetButtonSelected(dynamic_cast<Controls::Button*>(sender), true);
    LoadKanaGroup(number - 1);
}

void WordScene::LoadKanaGroup(int group)
{
    // Only groups 0 to TabCount-1 are loaded; any other value leaves the current entries as they
    // are.
    if (group < 0 || group >= TabCount) return;
    entries.clear();
    auto* databases = IO::DataBaseManager::GetInstance();
    if (databases != nullptr && databases->GetGameDb().IsOpen()) {
        // Columns are read by position from "select *": 1 is the kana group, 3 the word, 4 the
        // explanation and 5 the unlock variable, so the code depends on the table's column order.
        auto statement = databases->GetGameDb().Prepare("select * from tips where kanatype = ?");
        if (statement != nullptr && statement->BindInt(1, group)) {
            while (statement->StepRow()) {
                DictionaryEntry entry;
                entry.kanaGroup = statement->ColumnInt(1);
                entry.word = statement->ColumnText(3);
                entry.explanation = statement->ColumnText(4);
                entry.variableName = statement->ColumnText(5);
                entries.push_back(std::move(entry));
            }
        }
    }
    // Rows show the first entries from index 0; rows past the last entry are hidden.
    for (int row = 0; row < RowCount; ++row) ShowRow(row, row);
    scrollOffset = 0;
    titleText.Clear();
    explanationText.Clear();
    for (auto& item : items) item.highlighted = 0;
    if (Controls::Scrollbar* scrollbar = FindScrollbar(layout)) {
        // The scrollbar is only enabled when there are more entries than rows, and its thumb goes
        // back to the minimum on the axis it moves along.
        const bool scrolls = entries.size() > static_cast<std::size_t>(RowCount);
        scrollbar->enabled = scrolls ? 1 : 0;
        if (scrolls) {
            scrollbar->thumbOffsetX = scrollbar->Vertical() ? 0 : scrollbar->minimum;
            scrollbar->thumbOffsetY = scrollbar->Vertical() ? scrollbar->minimum : 0;
        }
    }
    selectedEntry = -1;
    RefreshHighlight();
}

void WordScene::ShowRow(int row, int entry)
{
    Controls::WordItem& item = items[row];
    // An entry index outside the list hides the row and clears its word and variable, so an empty
    // group shows no rows.
    if (entry >= 0 && static_cast<std::size_t>(entry) < entries.size()) {
        item.variableName = entries[entry].variableName;
        item.SetWord(entries[entry].word);
        item.visible = 1;
    } else {
        item.variableName.clear();
        item.word.Clear();
        item.visible = 0;
    }
}

void WordScene::OnScrolled(Controls::Control*)
{
    Controls::Scrollbar* scrollbar = FindScrollbar(layout);
    if (scrollbar == nullptr) return;
    const int offset = scrollbar->Vertical() ? scrollbar->thumbOffsetY : scrollbar->thumbOffsetX;
    const int range = scrollbar->maximum - scrollbar->minimum;
    // The number of entries that do not fit; it is zero or negative when everything fits, and then
    // start stays 0.
    const int hidden = static_cast<int>(entries.size()) - RowCount;
    // The thumb's place within its range, as a place within the entries that do not fit.
    int start = 0;
    if (range != 0 && hidden > 0)
        start = static_cast<int>(static_cast<double>(offset - scrollbar->minimum) / range * hidden);
    if (start >= 0) ShowFrom(start);
    RefreshHighlight();
}

void WordScene::ShowFrom(int start)
{
    // A start at or past the end of the list is ignored, and the rows and scrollOffset stay as
    // they were.
    if (start < 0 || static_cast<std::size_t>(start) >= entries.size()) return;
    for (int row = 0; row < RowCount; ++row) ShowRow(row, start + row);
    scrollOffset = start;
}

void WordScene::OnItemClicked(Controls::Control* sender)
{
    int number = 0;
    if (sender == nullptr || !ReadNumberedName(sender->name, ItemFormat, number)) return;
    // Item numbers are 1-based and relative to the window; with scrollOffset 10, item 3 is entry
    // 12.
    const int index = scrollOffset + number - 1;
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
    // Both boxes are cleared before the lock check, so clicking a locked term empties the panel
    // while the selection and highlight stay.
    titleText.Clear();
    explanationText.Clear();
    const DictionaryEntry& entry = entries[index];
    // A locked term shows nothing and stays as it is.
    if (SystemVariableValue(entry.variableName) <= 0) return;
    SetChosenText(titleText, entry.word);
    SetChosenText(explanationText, entry.explanation);
    selectedEntry = index;
    RefreshHighlight();
    // The variable is set to 2 after the term is shown; this is still above 0, so the term stays
    // unlocked next time.
    SetSystemVariable(entry.variableName, 2);
}

void WordScene::SetChosenText(Objects::Text& text, const std::string& content)
{
    // A default-constructed font is used when no settings exist.
    static const Setting::SettingFont noFont;
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    const Setting::SettingFont& font = settings != nullptr ? settings->system.defaultFont : noFont;
    // The font name is formed from the default font's name with its size appended as two digits.
    text.SetText(content, Utility::AppendTwoDigits(font.Name, font.size), 0xFFFFFFFFu, 1, 1, 0xFFFFFFFFu, 0x40C8C8C8u,
                 0xC0808080u);
}

void WordScene::RefreshHighlight()
{
    for (auto& item : items) item.highlighted = 0;
    // Only a selected entry inside the visible window lights its row; -1 never does.
    if (selectedEntry >= scrollOffset && selectedEntry < scrollOffset + RowCount)
        items[selectedEntry - scrollOffset].highlighted = 1;
}

void WordScene::Update()
{
    layout.Update();
    titleText.Update();
    explanationText.Update();
}

void WordScene::Render()
{
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
    objectManager.Draw();
    // Items are drawn after the layout and objects, then the two text boxes on top of them.
    for (auto& item : items) item.Draw();
    titleText.Draw();
    explanationText.Draw();
}

void WordScene::OnLeftButtonUp(Input::Point& point)
{
    layout.OnLeftButtonUp(point);
    // Items are not children of the layout, so mouse input is passed on to them after the layout.
    for (auto& item : items) item.OnLeftButtonUp(point);
}

void WordScene::OnMouseMove(Input::Point& point)
{
    layout.OnMouseMove(point);
    for (auto& item : items) item.OnMouseMove(point);
}

void WordScene::Finalize()
{
    // The scene's teardown runs first, then each item's, and the loaded entries are dropped.
    Scene::Finalize();
    for (auto& item : items) item.Finalize();
    entries.clear();
}

ZANDREL_REGISTER_SCENE(WordScene);

}  // namespace Scenes
