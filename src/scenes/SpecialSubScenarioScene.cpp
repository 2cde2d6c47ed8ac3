/*
 * Runs the memory replay list. Entries come from the special_subscenario_item table, and a fixed
 * set of ten row controls shows one page of them at a time. Each row reads its memory's system
 * variable to choose between the title and the unknown text, and between the new and watched
 * marks. The scene handles the rows' pointer-entered and click events, filling the explanation box
 * or starting a replay. Before a replay is pushed over the list, the play's variables, play data
 * and backlog are held and reset, and Resume puts them back when the list is on top again.
 */
#include "scenes/SpecialSubScenarioScene.h"

#include "controls/Button.h"
#include "drawing/DirectXGraphics.h"
#include "input/MouseDecorater.h"
#include "io/DataBaseManager.h"
#include "objects/BoardObject.h"
#include "scenes/ExtrasSupport.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"
#include "scenes/TitleMusic.h"
#include "scenario/HistoryManager.h"
#include "utility/Saturate.h"
#include "variable/PlayData.h"
#include "variable/VariableManager.h"
#include "setting/SettingManager.h"
#include "utility/SharedConstants.h"

namespace Scenes {
namespace {

constexpr int HandCursor = 1;
constexpr const char* ItemFormat = "item%02d";

// Falls back to a default-built setting when the setting manager is missing, so font and colour
// lookups always get an object to read.
const Setting::SpecialSetting& Special()
{
    static const Setting::SpecialSetting none;
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    return settings != nullptr ? settings->special : none;
}

}  // namespace

// Row ------------------------------------------------------------------------------------------

void SubScenarioItem::Initialize()
{
    layout.Load("SP_Memory_Box");
    layout.alpha = 255;
    layout.visible = 1;
    // The highlight shows only while the pointer is on a title.
    ShowObject(layout.FindChild("sp_memory_cursor"), false);
}

void SubScenarioItem::Finalize() { layout.Finalize(); }

void SubScenarioItem::Update()
{
    layout.Update();
    title.Update();
}

void SubScenarioItem::Draw()
{
    if (visible == 0) return;
    // The row layout and the title share one translation: the row's position plus its offset.
    const Objects::Transform at = Platform::Graphics::MatrixTranslation(x + offsetX, y + offsetY, 0.0f);
    layout.DrawWithParent(&at);
    title.DrawWithParent(&at);
}

// Reads the memory's flag as a system variable: above 0 means unlocked, 1 means not yet watched
// and 2 means watched. A row with no entry counts as locked.
int SubScenarioItem::Value() const { return entry != nullptr ? SystemVariableValue(entry->flag) : 0; }

void SubScenarioItem::Setup(int number, const SubScenarioEntry* shown)
{
    entry = shown;
    title.Clear();
    const int value = Value();
    char prefix[16];
    // Number 7 gives "07", which is joined to the title by a full-width space. A memory whose
    // value is 0 or below shows the unknown text instead of its title.
    std::snprintf(prefix, sizeof(prefix), "%02d", number);
    const std::string text = std::string(prefix) + "　" +
                             (value > 0 && entry != nullptr ? entry->title : std::string(UnknownWordText));
    SetTextInFont(title, text, Special().memoryNameFont);
    ShowMarks(value);
    // The title is placed at the layout's title marker, in row coordinates.
    if (const Objects::Object* place = layout.FindChild("sp_memory_title")) {
        title.x = place->x;
        title.y = place->y;
    }
    title.visible = 1;
}

void SubScenarioItem::ShowMarks(int value)
{
    if (value != 0 && value != 1 && value != 2) return;
    ShowObject(layout.FindChild("sp_memory_new"), value == 1);
    ShowObject(layout.FindChild("sp_memory_check"), value == 2);
}

bool SubScenarioItem::InTitle(const Input::Point& point) const
{
    // The title's box is the row position plus the title's offset. The sum is added with
    // saturation, so extreme coordinates clamp instead of overflowing.
    const int left = Utility::SaturatingAdd(Utility::SaturateCast<int>(x), Utility::SaturateCast<int>(title.x));
    const int top = Utility::SaturatingAdd(Utility::SaturateCast<int>(y), Utility::SaturateCast<int>(title.y));
    Objects::Text& shown = const_cast<Objects::Text&>(title);
    return Objects::RectContains(left, top, shown.GetWidth(), shown.GetHeight(), point.x, point.y);
}

void SubScenarioItem::OnMouseMove(Input::Point& point)
{
    // Hidden or locked rows ignore the pointer, so they never highlight and never fire events.
    if (visible == 0 || Value() < 1) return;
    Objects::Object* cursor = layout.FindChild("sp_memory_cursor");
    if (cursor == nullptr) return;
    if (InTitle(point)) {
        title.SetLettersColor(Special().memorySelectColor);
        // hovered records the last side the pointer was on, so the entered event fires only on the
        // move that crosses into the title, not on every move inside it.
        const int was = hovered;
        hovered = 1;
        if (was == 0) FireEvent(Controls::EventPointerEntered);
        if (auto* decorater = Input::MouseDecorater::GetInstance()) decorater->SetKind(HandCursor);
        ShowObject(cursor, true);
    } else {
        title.SetLettersColor(0xFFFFFFFFu);
        // Likewise, the left event fires only on the move that crosses out of the title.
        const int was = hovered;
        hovered = 0;
        if (was == 1) FireEvent(Controls::EventPointerLeft);
        ShowObject(cursor, false);
    }
}

void SubScenarioItem::OnLeftButtonUp(Input::Point& point)
{
    if (visible == 0 || Value() < 1) return;
    // A click counts only when the button is released over the title of a visible, unlocked row.
    if (InTitle(point)) FireEvent(Controls::EventClick);
}

// List -----------------------------------------------------------------------------------------

void SpecialSubScenarioScene::Initialize()
{
    // Rows must be built and bound before ShowPage fills them, and entries must be loaded before
    // UpdatePageButtons computes the last page.
    SetupCamera();
    layout.Load("SP_Memory");
    layout.alpha = 255;
    layout.visible = 1;
    BindSystemButtons();
    SetupItems();
    SetupExplanation();
    BindPageButtons();
    page = 0;
    LoadEntries();
    UpdatePageButtons();
    ShowPage(0);
}

void SpecialSubScenarioScene::SetupItems()
{
    for (int n = 1; n <= RowCount; ++n) {
        SubScenarioItem& item = items[n - 1];
        item.Initialize();
        // Each row takes its position from its numbered box marker, so row 1 uses sp_memory_box01.
        // Its name (item01 and so on) lets OnItemClicked read the row number back.
        if (const Objects::Object* place = layout.FindChild(NumberedName("sp_memory_box%02d", n))) {
            item.x = place->x;
            item.y = place->y;
        }
        item.name = NumberedName(ItemFormat, n);
        Controls::Bind(item, Controls::EventPointerEntered, this, &SpecialSubScenarioScene::OnItemEntered);
        Controls::Bind(item, Controls::EventClick, this, &SpecialSubScenarioScene::OnItemClicked);
    }
}

void SpecialSubScenarioScene::SetupExplanation()
{
    explanation.visible = 1;
    if (const Objects::Object* place = layout.FindChild("textbox")) {
        explanation.x = place->x;
        explanation.y = place->y;
    }
}

void SpecialSubScenarioScene::BindPageButtons()
{
    if (Controls::Button* back = FindButton(layout, "sp_memory_back")) {
        back->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*back, Controls::EventClick, this, &SpecialSubScenarioScene::PreviousPage);
    }
    if (Controls::Button* next = FindButton(layout, "sp_memory_next")) {
        next->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*next, Controls::EventClick, this, &SpecialSubScenarioScene::NextPage);
    }
}

void SpecialSubScenarioScene::LoadEntries()
{
    entries.clear();
    auto* databases = IO::DataBaseManager::GetInstance();
    if (databases == nullptr || !databases->GetGameDb().IsOpen()) return;
    auto statement =
        databases->GetGameDb().Prepare("select * from special_subscenario_item where type = ? and is_memory = ?");
    if (statement == nullptr) return;
    // Only entries of type 0 with the scene's isMemory value are loaded, in query order. Columns 2
    // to 5 fill the title, explanation, flag and script.
    statement->BindInt(1, 0);
    statement->BindInt(2, isMemory);
    while (statement->StepRow()) {
        entries.push_back({statement->ColumnText(2), statement->ColumnText(3), statement->ColumnText(4),
                           statement->ColumnText(5)});
    }
}

void SpecialSubScenarioScene::UpdatePageButtons()
{
    Controls::Button* back = FindButton(layout, "sp_memory_back");
    Controls::Button* next = FindButton(layout, "sp_memory_next");
    if (back == nullptr || next == nullptr) return;
    // A count that is a multiple of ten ends on an empty page, as the list always did.
    const int lastPage = static_cast<int>(entries.size()) / RowCount;
    if (page < 0) page = 0;
    if (page >= lastPage) page = lastPage;
    back->visible = page != 0 ? 1 : 0;
    next->visible = page != lastPage ? 1 : 0;
}

void SpecialSubScenarioScene::ShowPage(int shownPage)
{
    const int count = static_cast<int>(entries.size());
    const int first = shownPage * RowCount;
    // A page that starts past the list leaves the rows as they were. Otherwise every row is hidden
    // and only rows with an entry are shown: page 1 of 25 entries fills rows numbered 11 to 20.
    if (first < 0 || first > count) return;
    const int end = std::min(first + RowCount, count);
    for (auto& item : items) item.visible = 0;
    for (int k = 0; first + k < end; ++k) {
        items[k].visible = 1;
        items[k].Setup(first + k + 1, &entries[first + k]);
    }
}

void SpecialSubScenarioScene::PreviousPage(Controls::Control*)
{
    // page may briefly leave the valid range here; UpdatePageButtons clamps it before ShowPage
    // uses it.
    --page;
    UpdatePageButtons();
    ShowPage(page);
}

void SpecialSubScenarioScene::NextPage(Controls::Control*)
{
    ++page;
    UpdatePageButtons();
    ShowPage(page);
}

void SpecialSubScenarioScene::OnItemEntered(Controls::Control* sender)
{
    auto* item = dynamic_cast<SubScenarioItem*>(sender);
    if (item == nullptr || item->entry == nullptr) return;
    // The old explanation is cleared so the new memory's text replaces it instead of adding to it.
    explanation.Clear();
    SetTextInFont(explanation, item->entry->explanation, Special().memoryExplainFont);
}

void SpecialSubScenarioScene::OnItemClicked(Controls::Control* sender)
{
    int number = 0;
    if (sender == nullptr || !ReadNumberedName(sender->name, ItemFormat, number)) return;
    auto* item = dynamic_cast<SubScenarioItem*>(sender);
    // Only an unlocked memory starts.
    if (item == nullptr || item->entry == nullptr || item->Value() < 1) return;
    // The entry may go with the list's rows; the replay keeps what it needs.
    const SubScenarioEntry entry = *item->entry;
    SceneManager* manager = SceneManager::GetInstance();
    if (manager == nullptr) return;
    Scene* replay = manager->CreateScene("MemoryScene");
    if (replay == nullptr) return;
    // The play is held and reset before the replay is pushed and initialized, so the replay starts
    // from the game's start values.
    HoldPlayState();
    manager->PushScene(replay, this);
    manager->ClearPendingInitialize();
    replay->Initialize();
    // The memory is marked watched (2), and the row's marks switch to the watched mark at once
    // instead of waiting for the page to be set up again.
    SetSystemVariable(entry.flag, 2);
    ShowObject(item->layout.FindChild("sp_memory_new"), false);
    ShowObject(item->layout.FindChild("sp_memory_check"), true);
    replay->StartScenario(entry.script);
}

void SpecialSubScenarioScene::Resume()
{
    // skipNextResume starts at 1, so the first Resume after the list is created does nothing;
    // later ones follow a replay.
    if (skipNextResume != 0) {
        skipNextResume = 0;
        return;
    }
    // Back from a replay (by its end or its back button): the play as it was, and the list's own
    // music again.
    RestorePlayState();
    Utility::PlayTitleBgm();
}

void SpecialSubScenarioScene::HoldPlayState()
{
    // Cleared first so no field from an earlier hold leaks in; held tells RestorePlayState that
    // there is something to put back.
    heldPlay = {};
    heldPlay.held = true;
    if (const auto* variables = Variable::VariableManager::GetInstance()) heldPlay.variables = variables->Items();
    if (const auto* play = Variable::PlayData::GetInstance()) {
        heldPlay.scriptfile = play->scriptfile;
        heldPlay.scriptline = play->scriptline;
        heldPlay.familyname = play->familyname;
        heldPlay.givenname = play->givenname;
        heldPlay.eventgraphic = play->eventgraphic;
        heldPlay.selectflag = play->selectflag;
        heldPlay.ifflags = play->ifflags;
    }
    // The replay starts from the game's start values and an empty backlog.
    auto* databases = IO::DataBaseManager::GetInstance();
    if (auto* variables = Variable::VariableManager::GetInstance(); variables != nullptr && databases != nullptr) {
        variables->Clear();
        variables->Initialize(databases->GetGameDb());
    }
    if (auto* backlog = Scenario::HistoryManager::GetInstance()) backlog->Clear();
}

void SpecialSubScenarioScene::RestorePlayState()
{
    // With no hold there is nothing to restore, so an extra Resume leaves the play as it is.
    if (!heldPlay.held) return;
    if (auto* variables = Variable::VariableManager::GetInstance()) {
        variables->Clear();
        // Variables are rebuilt one by one from the held copy after clearing, so any variable the
        // replay added is dropped.
        for (const auto& [name, value] : heldPlay.variables) variables->Add(name, value);
    }
    if (auto* play = Variable::PlayData::GetInstance()) {
        play->scriptfile = heldPlay.scriptfile;
        play->scriptline = heldPlay.scriptline;
        play->familyname = heldPlay.familyname;
        play->givenname = heldPlay.givenname;
        play->eventgraphic = heldPlay.eventgraphic;
        play->selectflag = heldPlay.selectflag;
        play->ifflags = heldPlay.ifflags;
    }
    if (auto* backlog = Scenario::HistoryManager::GetInstance()) backlog->Clear();
    // Reset so the same hold is restored only once.
    heldPlay = {};
}

void SpecialSubScenarioScene::Back(Controls::Control* sender)
{
    if (caller != nullptr) {
        // A list opened by another scene goes back through the base class.
        Scene::Back(sender);
        return;
    }
    SceneManager* manager = SceneManager::GetInstance();
    // When no menu scene is registered, the back button does nothing.
    if (manager == nullptr || manager->registry.count("SpecialMenuScene") == 0) return;
    // A replay left by its back button took the list's way back: the menu and title still below
    // can never be returned to, and go before a new menu takes their place.
    if (manager->current == this) manager->DiscardOtherScenes();
    manager->ReplaceScene(manager->CreateScene("SpecialMenuScene"), this);
}

void SpecialSubScenarioScene::OnLeftButtonUp(Input::Point& point)
{
    // The layout's buttons get the release first, then each row tests its own title.
    layout.OnLeftButtonUp(point);
    for (auto& item : items) item.OnLeftButtonUp(point);
}

void SpecialSubScenarioScene::OnMouseMove(Input::Point& point)
{
    layout.OnMouseMove(point);
    for (auto& item : items) item.OnMouseMove(point);
}

void SpecialSubScenarioScene::Update()
{
    layout.Update();
    for (auto& item : items) item.Update();
}

void SpecialSubScenarioScene::Render()
{
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
    objectManager.Draw();
    for (auto& item : items) item.Draw();
    explanation.Draw();
}

void SpecialSubScenarioScene::Finalize()
{
    Scene::Finalize();
    // Rows lose their entry pointers before entries is cleared, so no row points into the freed
    // list.
    for (auto& item : items) item.entry = nullptr;
    entries.clear();
}

ZANDREL_REGISTER_SCENE(SpecialSubScenarioScene);

}  // namespace Scenes
