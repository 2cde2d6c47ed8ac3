/*
 * Shows the quick-save ring as a scrolling list of seven rows and loads the slot a row stands for.
 * Each QuickLoadPlayData row keeps its ring index and save time. QuickLoadScene moves `top`, and
 * RefreshRows reads each row's save date from the save database before the row redraws its digit
 * cells. A click on a row opens a yes/no dialog named after the slot number; OnDialogResult parses
 * that name back and hands the slot to LoadFromSlot. LoadFromSlot checks the slot's rows and
 * script before it touches or creates a story scene, and swaps the story in for this screen only
 * after the restore succeeded.
 */
#include "scenes/QuickLoadScene.h"

#include <cstdio>

#include "controls/Button.h"
#include "controls/VolumeSlider.h"
#include "controls/Scrollbar.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "io/DataBaseManager.h"
#include "io/TextFileReader.h"
#include "scenario/SaveManager.h"
#include "scenario/ScenarioParser.h"
#include "scenario/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"
#include "scenes/ScreenBackdrop.h"
#include "setting/SettingManager.h"
#include "utility/TextUtility.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"

namespace Scenes {
namespace {

// Only this answer goes on to a load; any other answer leaves the screen as it is.
constexpr int YesAnswer = 2;
constexpr const char* SaveDateQuery = "SELECT savedate FROM playdata WHERE id = ? ";
// Binds FirstSlot and FirstSlot + RingSize, so it counts the rows in the half-open range the ring
// covers.
constexpr const char* CountQuery = "SELECT count(id) FROM playdata WHERE id >= ? and id < ? ";
constexpr const char* ScriptQuery = "SELECT scriptfile, scriptline FROM playdata WHERE id = ? ";
// One element per character of FormatSaveTime's text, matched to it by position in Refresh.
constexpr const char* DateElements[12] = {
    "qload_box_year1000", "qload_box_year100", "qload_box_year10", "qload_box_year1",
    "qload_box_mon10",    "qload_box_mon1",    "qload_box_day10",  "qload_box_day1",
    "qload_box_hour10",   "qload_box_hour1",   "qload_box_min10",  "qload_box_min1"};
// Hundreds, tens and ones of the row's ring index.
constexpr const char* IndexElements[3] = {"qload_box_no100", "qload_box_no10", "qload_box_no1"};

// Why the story could not resume where a slot says, or empty when it can: the script must be
// named and readable and hold the stored line. Checked before anything of the story is touched,
// so a damaged slot never leaves a half-restored stage. A slot without a row is left to the load,
// which says so itself.
std::string WhyNotResumable(int slot)
{
    // A missing database, a statement that fails to prepare or bind, and a missing row all give an
    // empty reason, so this check raises no objection.
    SQLite::Connection* saveDb = SaveDatabase();
    std::unique_ptr<SQLite::PreparedStatement> query = saveDb != nullptr ? saveDb->Prepare(ScriptQuery) : nullptr;
    if (query == nullptr || !query->BindInt(1, slot) || !query->StepRow()) return {};
    const std::string script = query->ColumnName(0);
    const int line = query->ColumnInt(1);
    if (script.empty()) return "names no script";
    IO::StdioFileMediator file;
    if (!Scenario::OpenScript(file, script)) return "resumes in a script that cannot be read";
    if (line < 0) return "resumes before the start of its script";
    // Reads at most `line` lines. A stored line of 3 passes with a script of three or more lines,
    // and a stored line of 0 passes without reading anything.
    int lines = 0;
    std::string text;
    while (lines < line && file.ReadString(text)) ++lines;
    file.Close();
    return lines < line ? "resumes past the end of its script" : std::string();
}

}  // namespace

// Rows ------------------------------------------------------------------------------------------------

void QuickLoadPlayData::Initialize()
{
    // Refresh at the end shows blank digits and the index before any save date is read.
    layout.Load("ADV_qload_Box");
    layout.alpha = 255;
    layout.visible = 1;
    Refresh();
}

void QuickLoadPlayData::Draw()
{
    // The layout is moved to the row's place on every draw, so placing a row only needs x and y.
    layout.x = x;
    layout.y = y;
    layout.Draw();
}

void QuickLoadPlayData::DrawDigit(const char* element, char character)
{
    if (character == '/') {
        ShowDigitCell(layout, element, BlankCell(highlighted));
    } else if (character >= '0' && character <= '9') {
        ShowDigitCell(layout, element, DigitCellOf(character - '0', highlighted));
    }
}

void QuickLoadPlayData::Refresh()
{
    // Zero marks an empty row; any text that is not twelve characters long puts the blank cell in
    // all twelve date places.
    const std::string date = saveTime != 0 ? PlayDataParts::FormatSaveTime(saveTime) : std::string();
    for (int i = 0; i < 12; ++i) DrawDigit(DateElements[i], date.size() == 12 ? date[i] : '/');
    char number[8];
    // The ring index, not the slot number: index 7 shows 007 but stands for slot 107.
    std::snprintf(number, sizeof number, "%03d", index);
    for (int i = 0; i < 3; ++i) DrawDigit(IndexElements[i], number[i]);
    // The separators are redrawn too, because their strip changes with the highlight.
    ShowDigitCell(layout, "qload_box_slash1", SlashCell(highlighted));
    ShowDigitCell(layout, "qload_box_slash2", SlashCell(highlighted));
    ShowDigitCell(layout, "qload_box_colon", ColonCell(highlighted));
    // On this screen the newest mark of the box layout is hidden on every refresh.
    if (Objects::Object* mark = layout.FindChild("save_box01_new")) {
        mark->alpha = 0;
        mark->visible = 0;
    }
}

bool QuickLoadPlayData::Contains(const Input::Point& point)
{
    Objects::Object* area = layout.FindChild("collision_dammy");
    if (area == nullptr) return false;
    // The collision element's place is relative to the row, so its rectangle moves with the row.
    const int left = Objects::TruncatedSum(x, area->x);
    const int top = Objects::TruncatedSum(y, area->y);
    return Objects::RectContains(left, top, area->GetWidth(), area->GetHeight(), point.x, point.y);
}

void QuickLoadPlayData::OnMouseMove(Input::Point& point)
{
    // Without a collision element the row neither lights up nor changes the cursor.
    if (layout.FindChild("collision_dammy") == nullptr) return;
    const bool inside = Contains(point);
    // Only a row holding a save shows the hand, but an empty row still lights up.
    if (inside && saveTime != 0) Controls::SetCursorKind(Controls::CursorHand);
    // Refresh runs only when the highlight flips, not on every move.
    if (inside == highlighted) return;
    highlighted = inside;
    Refresh();
}

void QuickLoadPlayData::OnLeftButtonUp(Input::Point& point)
{
    // OnRowClicked tells the rows apart by the name SetUpRows gave each one.
    if (Contains(point)) FireEvent(Controls::EventClick);
}

// Screen ----------------------------------------------------------------------------------------------

void QuickLoadScene::Initialize()
{
    SetupCamera();
    layout.Load("ADV_qload");
    layout.visible = 1;
    layout.alpha = 255;
    BindSystemButtons();
    BindScrollButtons();
    SetUpRows();
    BindScrollbar();
    // SetTop must come before RefreshRows, so that the rows read the slots the opening top points
    // to.
    SetTop(StartTop());
    RefreshRows();
}

int QuickLoadScene::StartTop()
{
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    // The preference is taken as the next slot, so the newest save is the one before it.
    int next = preference != nullptr ? preference->lastquicksaveid : 0;
    // A next slot outside the ring (a damaged file) opens the list at its start.
    if (next != 0 && (next < FirstSlot || next >= FirstSlot + RingSize)) next = 0;
    // With slot 100 as next and a full ring, the newest save is slot 199, so next becomes 200 and
    // the list opens at LastTop.
    if (next == FirstSlot && CountQuickSaves() == RingSize) next = FirstSlot + RingSize;
    // Next 150 gives 150 - 100 - 7 = 43, showing slots 143 to 149 with 149 in the bottom row; next
    // 0 gives a negative start, clamped to 0.
    const int start = next - FirstSlot - RowCount;
    return start > 0 ? start : 0;
}

void QuickLoadScene::BindScrollButtons()
{
    using Handler = void (QuickLoadScene::*)(Controls::Control*);
    const std::pair<const char*, Handler> buttons[] = {{"qload_upup", &QuickLoadScene::ScrollUpPage},
                                                       {"qload_up", &QuickLoadScene::ScrollUp},
                                                       {"qload_down", &QuickLoadScene::ScrollDown},
                                                       {"qload_downdown", &QuickLoadScene::ScrollDownPage}};
    for (const auto& [buttonName, handler] : buttons) {
        if (auto* button = Controls::FindLayoutButton(layout, buttonName)) {
            button->clickEffect = Controls::EnlargeEffect;
            Controls::Bind(*button, Controls::EventClick, this, handler);
        }
    }
}

void QuickLoadScene::SetUpRows()
{
    for (int i = 0; i < RowCount; ++i) {
        QuickLoadPlayData& row = rows[i];
        row.Initialize();
        if (const Objects::Object* anchor = layout.FindChild(Utility::FormatWithNumber("qload_box", i + 1))) {
            row.x = anchor->x;
            row.y = anchor->y;
        }
        row.name = Utility::AppendTwoDigits("qload_item_", i);
        Controls::Bind(row, Controls::EventClick, this, &QuickLoadScene::OnRowClicked);
    }
}

void QuickLoadScene::BindScrollbar()
{
    scrollbar = dynamic_cast<Controls::Scrollbar*>(layout.FindChild("qload_scroll"));
    if (scrollbar != nullptr)
        Controls::Bind(*scrollbar, Controls::EventValueChanged, this, &QuickLoadScene::OnScrollbarChanged);
}

void QuickLoadScene::SetTop(int newTop)
{
    top = newTop;
    // The thumb sits at top / LastTop: 0 for the first rows, 1 for slots 193 to 199.
    SetThumbRatio(scrollbar, static_cast<double>(top) / LastTop);
}

void QuickLoadScene::ScrollUpPage(Controls::Control*)
{
    // Moves clamp to the ends of the ring and never wrap.
    SetTop(top - RowCount > 0 ? top - RowCount : 0);
    RefreshRows();
}

void QuickLoadScene::ScrollUp(Controls::Control*)
{
    SetTop(top - 1 > 0 ? top - 1 : 0);
    RefreshRows();
}

void QuickLoadScene::ScrollDown(Controls::Control*)
{
    SetTop(top + 1 < LastTop ? top + 1 : LastTop);
    RefreshRows();
}

void QuickLoadScene::ScrollDownPage(Controls::Control*)
{
    SetTop(top + RowCount < LastTop ? top + RowCount : LastTop);
    RefreshRows();
}

void QuickLoadScene::OnScrollbarChanged(Controls::Control*)
{
    // The reverse of SetTop, truncated: a thumb at one half gives top 46.
    top = static_cast<int>(ThumbRatio(scrollbar) * LastTop);
    RefreshRows();
}

void QuickLoadScene::OnWheel(std::int32_t delta)
{
    if (delta > 0) {
        // Wheel up moves one row up and wheel down one row down; a zero delta does nothing.
        ScrollUp();
    } else if (delta < 0) {
        ScrollDown();
    }
}

int QuickLoadScene::CountQuickSaves()
{
    SQLite::Connection* saveDb = SaveDatabase();
    std::unique_ptr<SQLite::PreparedStatement> query = saveDb != nullptr ? saveDb->Prepare(CountQuery) : nullptr;
    // Any failure counts as no quick saves, which keeps StartTop from treating the ring as full.
    if (query == nullptr || !query->BindInt(1, FirstSlot) || !query->BindInt(2, FirstSlot + RingSize)) return 0;
    int count = 0;
    while (query->StepRow()) count = query->ColumnInt(0);
    return count;
}

void QuickLoadScene::RefreshRows()
{
    SQLite::Connection* saveDb = SaveDatabase();
    // One statement serves all seven rows. ReadRowInfo resets and rebinds it for each row, and a
    // null statement leaves every row empty.
    std::unique_ptr<SQLite::PreparedStatement> query = saveDb != nullptr ? saveDb->Prepare(SaveDateQuery) : nullptr;
    for (int i = 0; i < RowCount; ++i) {
        // Row i shows ring index top + i; at LastTop that runs from 93 to 99.
        rows[i].index = top + i;
        ReadRowInfo(query.get(), rows[i]);
        rows[i].Refresh();
    }
}

void QuickLoadScene::ReadRowInfo(SQLite::PreparedStatement* query, QuickLoadPlayData& row)
{
    bool found = false;
    std::string date;
    // Reset must succeed before the statement is bound again; a failure leaves the row empty.
    if (query != nullptr && query->Reset() && query->BindInt(1, FirstSlot + row.index)) {
        while (query->StepRow()) {
            found = true;
            date = query->ColumnName(0);
        }
    }
    // Cleared first so that a row keeps no time from the slot it showed before a scroll.
    row.saveTime = 0;
    if (!found) return;
    try {
        // A bad date is logged and leaves saveTime at 0, so the row looks empty although the slot
        // has a row.
        row.saveTime = Variable::PlayData::ParseDate(date);
    } catch (const Variable::DateException&) {
        Debug::DebugManager::Log("QuickLoadScene: slot " + std::to_string(FirstSlot + row.index) +
                                 " has a bad save date(" + date + ").\n");
    }
}

void QuickLoadScene::OnRowClicked(Controls::Control* sender)
{
    if (sender == nullptr) return;
    int i = -1;
    char rest = 0;
    // The %c must stay unmatched: a result of exactly 1 means the name ends right after the two
    // digits, so any longer name is ignored.
    if (std::sscanf(sender->name.c_str(), "qload_item_%02d%c", &i, &rest) != 1 || i < 0 || i >= RowCount) return;
    const int slot = FirstSlot + rows[i].index;
    IO::SaveManager* saves = IO::SaveManager::GetInstance();
    SQLite::Connection* saveDb = SaveDatabase();
    // A slot that does not validate opens no dialog.
    if (saves == nullptr || saveDb == nullptr || !saves->Validate(slot, *saveDb)) return;
    char dialogName[16];
    // The slot's three digits, such as 143, are the only link to the slot; OnDialogResult parses
    // them back.
    std::snprintf(dialogName, sizeof dialogName, "%03d", slot);
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    if (SceneManager* manager = SceneManager::GetInstance())
        manager->OpenDialog(dialogName, settings != nullptr ? settings->dialog.messages.load : std::string());
}

void QuickLoadScene::OnDialogResult(const std::string& dialogName, int answer)
{
    Scene::OnDialogResult(dialogName, answer);
    // Title and GameEnd belong to the base scene.
    if (dialogName == "Title" || dialogName == "GameEnd" || answer != YesAnswer) return;
    int slot = 0;
    // A name that does not parse gives slot 0.
    if (std::sscanf(dialogName.c_str(), "%03d", &slot) != 1) slot = 0;
    LoadFromSlot(this, slot);
}

bool QuickLoadScene::LoadFromSlot(Scene* scene, int slot)
{
    SceneManager* manager = SceneManager::GetInstance();
    IO::SaveManager* saves = IO::SaveManager::GetInstance();
    if (scene == nullptr || manager == nullptr || saves == nullptr) return false;
    // A slot the story cannot resume from would stop it half restored: it is refused first.
    if (SQLite::Connection* saveDb = SaveDatabase(); saveDb != nullptr && !IO::PlayDataSerializer::Restorable(*saveDb, slot))
        return false;
    // Both checks run before any scene is made, so a refusal leaves nothing to undo.
    if (const std::string why = WhyNotResumable(slot); !why.empty()) {
        Debug::DebugManager::Log("load failed: slot " + std::to_string(slot) + " " + why + ".\n");
        return false;
    }
    // The story that opened this screen is reused when there is one; otherwise a new ScenarioScene
    // is created.
    Scene* target = scene->caller;
    auto* story = dynamic_cast<Scenario::IScenarioScene*>(target);
    const bool madeHere = story == nullptr;
    if (madeHere) {
        target = manager->CreateScene("ScenarioScene");
        story = dynamic_cast<Scenario::IScenarioScene*>(target);
        if (story == nullptr) {
            manager->DiscardScene(target);
            return false;
        }
        // The new scene is set up here, before Load restores the slot into it.
        manager->ClearPendingInitialize();
        target->Initialize();
    }
    if (!saves->Load(*story, slot)) {
        Debug::DebugManager::Log("load failed: slot " + std::to_string(slot) + " could not be restored.\n");
        // Only a scene made here is discarded; the caller's story is left in place.
        if (madeHere) manager->DiscardScene(target);
        return false;
    }
    // The swap happens only after a successful restore.
    manager->ReplaceScene(target, scene);
    return true;
}

void QuickLoadScene::OnLeftButtonDown(Input::Point& point) { layout.OnLeftButtonDown(point); }

void QuickLoadScene::OnLeftButtonUp(Input::Point& point)
{
    layout.OnLeftButtonUp(point);
    // Each row tests the release against its own rectangle after the layout has had it.
    for (QuickLoadPlayData& row : rows) row.OnLeftButtonUp(point);
}

void QuickLoadScene::OnMouseMove(Input::Point& point)
{
    layout.OnMouseMove(point);
    for (QuickLoadPlayData& row : rows) row.OnMouseMove(point);
}

void QuickLoadScene::Update()
{
    layout.Update();
    for (QuickLoadPlayData& row : rows) row.Update();
    if (backdrop != nullptr) backdrop->Update();
}

void QuickLoadScene::Render()
{
    // Backdrop first, then the layout, then the rows, so the rows draw on top.
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    if (backdrop != nullptr) backdrop->Draw();
    layout.Draw();
    for (QuickLoadPlayData& row : rows) row.Draw();
}

void QuickLoadScene::Finalize()
{
    Scene::Finalize();
    for (QuickLoadPlayData& row : rows) row.Finalize();
    backdrop.reset();
    // The pointer came from the layout's children, so it is cleared along with them.
    scrollbar = nullptr;
}

ZANDREL_REGISTER_SCENE(QuickLoadScene);

}  // namespace Scenes
