/*
 * Shows the save slots a page at a time and either saves the story into a slot or loads one,
 * depending on the screen's mode. Each PlayDataParts slot draws its date digits, its number, a
 * newest mark and a thumbnail from the fields that ReadSlotInfo fills; ShowPage assigns the slot
 * ids for a page and refreshes every slot. A slot click goes to RequestSave or RequestLoad. These
 * either save an empty slot at once or open a dialog named after the slot. OnDialogResult parses
 * that name and then saves, or loads through QuickLoadScene::LoadFromSlot. After a save,
 * refreshPending makes the next Update redraw the page; ShowDigitCell and SaveDatabase are also
 * used by the quick load screen.
 */
#include "scenes/SaveLoadScene.h"

#include <cstdio>

#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "controls/VolumeSlider.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/SaveThumbnail.h"
#include "drawing/TextureBoard.h"
#include "io/DataBaseManager.h"
#include "io/FileManager.h"
#include "objects/BoardObject.h"
#include "scenario/AlreadyReadTextManager.h"
#include "scenario/SaveManager.h"
#include "scenario/ScenarioScene.h"
#include "scenes/QuickLoadScene.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"
#include "setting/SettingManager.h"
#include "utility/Saturate.h"
#include "utility/TextUtility.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"

namespace Scenes {
namespace {

constexpr int YesAnswer = 2;
// The type passed to the sound manager's Load for the save and load sound.
constexpr int EffectType = 1;
constexpr const char* SaveDateQuery = "SELECT savedate FROM playdata WHERE id = ? ";
// The twelve date digits in the order of the save time's text, then the three number digits.
constexpr const char* DateElements[12] = {
    "save_box01_y1000",   "save_box01_year100", "save_box01_year10", "save_box01_year1",
    "save_box01_month10", "save_box01_month1",  "save_box01_day10",  "save_box01_day1",
    "save_box01_hour10",  "save_box01_hour1",   "save_box01_min10",  "save_box01_min1"};
constexpr const char* NumberElements[3] = {"save_box01_no100", "save_box01_no10", "save_box01_no1"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A slot counts as in use only when the save manager validates it against the save database;
// without the manager or the database it counts as empty, so a save goes ahead without asking.
bool ValidSlot(int slot)
{
    IO::SaveManager* saves = IO::SaveManager::GetInstance();
    SQLite::Connection* saveDb = SaveDatabase();
    return saves != nullptr && saveDb != nullptr && saves->Validate(slot, *saveDb);
}

void OpenSlotDialog(int slot, const std::string& message)
{
    char dialogName[16];
    // OnDialogResult reads these three digits back with %03d to find the slot.
    std::snprintf(dialogName, sizeof dialogName, "%03d", slot);
    if (SceneManager* manager = SceneManager::GetInstance()) manager->OpenDialog(dialogName, message);
}

}  // namespace

// A digit cell is a source offset into the element's picture; an element that is not a board, or
// has no board, is left unchanged.
void ShowDigitCell(Objects::LayoutObject& layout, const char* element, DigitCell cell)
{
    auto* board = dynamic_cast<Objects::BoardObject*>(layout.FindChild(element));
    if (board != nullptr && board->board != nullptr)
        board->board->SetSourcePosition(static_cast<float>(cell.x), static_cast<float>(cell.y));
}

SQLite::Connection* SaveDatabase()
{
    IO::DataBaseManager* databases = IO::DataBaseManager::GetInstance();
    // Null when there is no database manager; the callers in these files check for that.
    return databases != nullptr ? &databases->GetSaveDb() : nullptr;
}

// Slots ---------------------------------------------------------------------------------------------

void PlayDataParts::Initialize()
{
    layout.Load("Save_Box");
    layout.visible = 1;
    layout.alpha = 255;
    Refresh();
}

void PlayDataParts::Draw()
{
    layout.x = x;
    layout.y = y;
    layout.Draw();
}

std::string PlayDataParts::FormatSaveTime(std::time_t time)
{
    std::tm local{};
    // A time the C library cannot convert gives empty text, which Refresh draws as blank digits.
    if (localtime_r(&time, &local) == nullptr) return {};
    char text[32];
    // A four-digit year gives twelve characters; any other length yields empty text.
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d%H%M", &local);
    return length == 12 ? std::string(text, length) : std::string();
}

void PlayDataParts::Refresh()
{
    const std::string date = saveTime != 0 ? FormatSaveTime(saveTime) : std::string();
    for (int i = 0; i < 12; ++i) {
        // Text of the wrong length blanks every date digit; otherwise a non-digit character leaves
        // its cell as it was.
        if (date.size() != 12) {
            ShowDigitCell(layout, DateElements[i], BlankDateCell);
        } else if (IsDigit(date[i])) {
            ShowDigitCell(layout, DateElements[i], DateCell(date[i] - '0'));
        }
    }
    char number[12];  // room for any int, though slots number at most three digits
    // Shown counting from one: slotId 0 appears as 001.
    std::snprintf(number, sizeof number, "%03d", slotId + 1);
    for (int i = 0; i < 3; ++i) {
        if (IsDigit(number[i])) ShowDigitCell(layout, NumberElements[i], NumberCell(number[i] - '0'));
    }
    if (Objects::Object* mark = layout.FindChild("save_box01_new")) {
        // Only the slot whose id equals the last save id shows the mark.
        mark->alpha = newest ? 255 : 0;
        mark->visible = newest ? 1 : 0;
    }
    if (auto* thumb = dynamic_cast<Objects::BoardObject*>(layout.FindChild("save_box01_thumb02"))) {
        // A picture larger than a save makes is refused before it is decoded (it says so); the
        // slot is shown without one.
        if (thumbnailPath.empty() ||
            !Drawing::SaveThumbnail::SlotPictureFits(thumbnailPath, thumb->source.width, thumb->source.height)) {
            thumb->visible = 0;
        } else {
            // The old board goes first: pictures are shared by path, and a board made while the
            // old one lives would keep showing the picture the slot had before it was overwritten.
            Drawing::TextureBoardManager* boards = Drawing::TextureBoardManager::GetInstance();
            Objects::ReleaseBoard(thumb->board);
            if (boards != nullptr)
                thumb->board = boards->CreateBoardFromDiskFile(thumb->source.width, thumb->source.height, thumbnailPath);
            // A picture that cannot be read leaves the slot without one; the save stays.
            thumb->visible = 1;
        }
    }
}

bool PlayDataParts::Contains(const Input::Point& point)
{
    Objects::Object* area = layout.FindChild("save_box01");
    if (area == nullptr) return false;
    // The slot's own place; the element's place inside the layout plays no part.
    return Objects::RectContains(Utility::SaturateCast<int>(x), Utility::SaturateCast<int>(y), area->GetWidth(),
                                 area->GetHeight(), point.x, point.y);
}

void PlayDataParts::OnLeftButtonUp(Input::Point& point)
{
    if (!Contains(point)) return;
    // The sound plays for any click while saving, and while loading only for a slot with a save
    // time; the click event fires in every case.
    if (saveTime != 0 || !loadMode) {
        const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
        Audio::SoundManager* sound = Audio::SoundManager::GetInstance();
        if (settings != nullptr && sound != nullptr && !settings->system.saveLoadSe.empty()) {
            // The sound is loaded before each play.
            sound->Load(settings->system.saveLoadSe, EffectType);
            sound->Play(settings->system.saveLoadSe, 0);
        }
    }
    FireEvent(Controls::EventClick);
}

void PlayDataParts::OnMouseMove(Input::Point& point)
{
    // In load mode a slot with no thumbnail path gets no hand cursor; ReadSlotInfo leaves a slot
    // with no row that way.
    if (loadMode && thumbnailPath.empty()) return;
    if (Contains(point)) Controls::SetCursorKind(Controls::CursorHand);
}

// Screen ---------------------------------------------------------------------------------------------

void SaveLoadScene::Initialize()
{
    SetupCamera();
    // The loading look goes in before the layout reads its own pictures: the saving background,
    // a full screen of pixels, is then never decoded only to be dropped.
    layout.Load("Save", [this](Objects::LayoutObject&) { ApplyLoadBackground(); });
    layout.visible = 1;
    layout.alpha = 255;
    BindSystemButtons();
    SetUpSlots();
    BindPageButtons();
    ShowPage(StartPage());
    // Cleared last, so the first Update does not draw the page a second time.
    refreshPending = false;
}

void SaveLoadScene::ApplyLoadBackground()
{
    // In save mode the layout keeps its own background.
    if (mode == SaveMode) return;
    auto* background = dynamic_cast<Objects::BoardObject*>(layout.FindChild("save_bg"));
    Drawing::TextureBoardManager* boards = Drawing::TextureBoardManager::GetInstance();
    IO::FileManager* files = IO::FileManager::GetInstance();
    if (background == nullptr || boards == nullptr || files == nullptr) return;
    Drawing::TextureBoard* previous = background->board;
    // The new board is made before the old one is released, so a failed load can fall back to the
    // old one.
    background->board = boards->CreateBoardFromFile(background->source.width, background->source.height,
                                                     files->GetPath(IO::FileManager::Texture) + "UI\\load_bg.png");
    // Without the loading picture the element keeps its own: set up with the layout, it then reads
    // the saving background itself.
    if (background->board == nullptr) background->board = previous;
    else boards->ReleaseBoard(previous);
}

void SaveLoadScene::SetUpSlots()
{
    for (int i = 0; i < SlotCount; ++i) {
        PlayDataParts& slot = slots[i];
        slot.Initialize();
        // Anchors are numbered from 1; a missing anchor leaves the slot where it was.
        if (const Objects::Object* anchor = layout.FindChild("save_box" + std::to_string(i + 1) + "_pos")) {
            slot.x = anchor->x;
            slot.y = anchor->y;
        }
        // OnSlotClicked parses this name back to find the slot's place on the page.
        slot.name = Utility::AppendTwoDigits("save_load_item_", i);
        // Set only here, from the screen's mode.
        slot.loadMode = mode != SaveMode;
        Controls::Bind(slot, Controls::EventClick, this, &SaveLoadScene::OnSlotClicked);
    }
}

void SaveLoadScene::BindPageButtons()
{
    for (int n = 1; n <= PageCount; ++n) {
        // Buttons are numbered from 1 to PageCount; any that are missing are skipped.
        if (auto* button = Controls::FindLayoutButton(layout, Utility::AppendTwoDigits("save_load_", n))) {
            button->clickEffect = Controls::EnlargeEffect;
            Controls::Bind(*button, Controls::EventClick, this, &SaveLoadScene::OnPageButtonClicked);
        }
    }
    if (auto* left = Controls::FindLayoutButton(layout, "save_load_left")) {
        left->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*left, Controls::EventClick, this, &SaveLoadScene::ShowPreviousPage);
    }
    if (auto* right = Controls::FindLayoutButton(layout, "save_load_right")) {
        right->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*right, Controls::EventClick, this, &SaveLoadScene::ShowNextPage);
    }
}

int SaveLoadScene::StartPage()
{
    Variable::Preference* preference = Variable::Preference::GetInstance();
    if (preference == nullptr) return 0;
    const int last = preference->lastsaveid;
    // Zero or less means there is no last save, and the first page opens.
    if (last <= 0) return 0;
    // A last save outside the normal slots (a damaged file) is no page of this screen.
    if (last < SlotCount * PageCount && ValidSlot(last)) return last / SlotCount;
    // An unusable id is set to -1, so no slot shows the newest mark.
    preference->lastsaveid = -1;
    return 0;
}

void SaveLoadScene::ShowPage(int page)
{
    // Out-of-range pages are ignored, and this also covers page buttons whose number parses
    // outside the range.
    if (page < 0 || page >= PageCount) return;
    // Every page button is unmarked before the current one is marked.
    for (int n = 1; n <= PageCount; ++n) {
        if (auto* button = Controls::FindLayoutButton(layout, Utility::AppendTwoDigits("save_load_", n)))
            Controls::MarkButton(*button, 0);
    }
    currentPage = page;
    if (auto* button = Controls::FindLayoutButton(layout, Utility::AppendTwoDigits("save_load_", page + 1)))
        Controls::MarkButton(*button, 1);
    SQLite::Connection* saveDb = SaveDatabase();
    std::unique_ptr<SQLite::PreparedStatement> query = saveDb != nullptr ? saveDb->Prepare(SaveDateQuery) : nullptr;
    for (int j = 0; j < SlotCount; ++j) {
        // Slot ids are page * SlotCount + j, counted from 0.
        slots[j].slotId = page * SlotCount + j;
        ReadSlotInfo(query.get(), slots[j]);
        slots[j].Refresh();
    }
}

void SaveLoadScene::ReadSlotInfo(SQLite::PreparedStatement* query, PlayDataParts& control)
{
    bool found = false;
    std::string date;
    // A failure to reset or bind, or a missing row, is treated as an empty slot.
    if (query != nullptr && query->Reset() && query->BindInt(1, control.slotId)) {
        while (query->StepRow()) {
            found = true;
            date = query->ColumnName(0);
        }
    }
    // An empty slot clears its thumbnail and mark as well, so nothing carries over from the page
    // shown before.
    if (!found) {
        control.saveTime = 0;
        control.thumbnailPath.clear();
        control.newest = false;
        return;
    }
    try {
        control.saveTime = Variable::PlayData::ParseDate(date);
    } catch (const Variable::DateException&) {
        // Shown with blank digits; the save itself stays usable.
        Debug::DebugManager::Log("SaveLoadScene: slot " + std::to_string(control.slotId) + " has a bad save date(" +
                                 date + ").\n");
        control.saveTime = 0;
    }
    // The thumbnail and the newest flag are set even when the date was bad.
    control.thumbnailPath = IO::SaveManager::GetSlotThumbnailPath(control.slotId);
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    control.newest = preference != nullptr && control.slotId == preference->lastsaveid;
}

void SaveLoadScene::OnPageButtonClicked(Controls::Control* sender)
{
    if (sender == nullptr) return;
    int n = 0;
    char rest = 0;
    // A result of exactly 1 needs digits and nothing after them; page n shows as n - 1.
    if (std::sscanf(sender->name.c_str(), "save_load_%02d%c", &n, &rest) != 1) return;
    ShowPage(n - 1);
}

void SaveLoadScene::ShowPreviousPage(Controls::Control*)
{
    // Stops at the first page.
    if (currentPage > 0) ShowPage(currentPage - 1);
}

void SaveLoadScene::ShowNextPage(Controls::Control*)
{
    // Stops at the last page.
    if (currentPage < PageCount - 1) ShowPage(currentPage + 1);
}

void SaveLoadScene::OnSlotClicked(Controls::Control* sender)
{
    if (sender == nullptr) return;
    int i = -1;
    char rest = 0;
    // The name must end right after the two digits, and the index must fall inside the page.
    if (std::sscanf(sender->name.c_str(), "save_load_item_%02d%c", &i, &rest) != 1 || i < 0 || i >= SlotCount) return;
    if (mode == SaveMode) {
        RequestSave(slots[i].slotId);
    } else {
        RequestLoad(slots[i].slotId);
    }
}

void SaveLoadScene::RequestSave(int slot)
{
    // An empty slot is saved without a question; a slot in use asks before it is overwritten.
    if (!ValidSlot(slot)) {
        SaveToSlot(slot);
        return;
    }
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    OpenSlotDialog(slot, settings != nullptr ? settings->dialog.messages.overWrite : std::string());
}

void SaveLoadScene::RequestLoad(int slot)
{
    // On the load screen an empty slot does nothing.
    if (!ValidSlot(slot)) return;
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    OpenSlotDialog(slot, settings != nullptr ? settings->dialog.messages.load : std::string());
}

void SaveLoadScene::OnDialogResult(const std::string& dialogName, int answer)
{
    Scene::OnDialogResult(dialogName, answer);
    if (dialogName == "Title" || dialogName == "GameEnd" || answer != YesAnswer) return;
    // The notice of a failed save asks nothing.
    if (dialogName == SceneManager::SaveFailedDialog) return;
    int slot = 0;
    // Reads back the slot that OpenSlotDialog put in the name; a name that does not parse gives
    // slot 0.
    if (std::sscanf(dialogName.c_str(), "%03d", &slot) != 1) slot = 0;
    if (mode == SaveMode) {
        SaveToSlot(slot);
    } else {
        // Loading goes through the quick load screen's step, so both screens refuse a damaged slot
        // in the same way.
        QuickLoadScene::LoadFromSlot(this, slot);
    }
}

bool SaveLoadScene::SaveToSlot(int slot)
{
    auto* story = dynamic_cast<Scenario::IScenarioScene*>(caller);
    IO::SaveManager* saves = IO::SaveManager::GetInstance();
    SQLite::Connection* saveDb = SaveDatabase();
    // Saving needs the story that opened this screen; otherwise nothing is written.
    if (story == nullptr || saves == nullptr || saveDb == nullptr) return false;
    // Nothing of the save is written, not even the preferences and read marks that go with it.
    if (IO::SaveManager::KeepsNothing(slot)) {
        if (SceneManager* manager = SceneManager::GetInstance()) manager->TellSaveFailed(false);
        return false;
    }
    // The rows, the preferences and the read marks reach the scrambled save file in one write.
    bool saved = saves->Save(slot, *story, false);
    if (Variable::Preference* preference = Variable::Preference::GetInstance()) {
        preference->Serialize(*saveDb);
        preference->SerializeCharacterVoices(*saveDb);
    }
    if (auto* marks = Scenario::AlreadyReadTextManager::GetInstance()) marks->Save(*saveDb);
    // WriteBack gets -1 instead of the slot when the rows were not saved, and a failed WriteBack
    // also counts as a failed save.
    if (!saves->WriteBack(saved ? slot : -1)) saved = false;
    // Set whether or not the save worked, so the next Update shows what the database now holds.
    refreshPending = true;
    if (!saved) {
        // The notice is told whether the slot may have been lost.
        if (SceneManager* manager = SceneManager::GetInstance()) manager->TellSaveFailed(saves->SlotMayBeLost());
    }
    return saved;
}

void SaveLoadScene::Update()
{
    if (refreshPending) {
        // The page is redrawn here, in the frame after a save, not inside SaveToSlot.
        ShowPage(currentPage);
        refreshPending = false;
    }
    layout.Update();
    for (PlayDataParts& slot : slots) slot.Update();
}

void SaveLoadScene::Render()
{
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
    // The object manager's objects draw between the layout and the slots, so the slots end up on
    // top.
    objectManager.Draw();
    for (PlayDataParts& slot : slots) slot.Draw();
}

void SaveLoadScene::Finalize()
{
    Scene::Finalize();
    for (PlayDataParts& slot : slots) slot.Finalize();
}

void SaveLoadScene::OnLeftButtonUp(Input::Point& point)
{
    layout.OnLeftButtonUp(point);
    // Each slot tests the release against its own rectangle after the layout has had it.
    for (PlayDataParts& slot : slots) slot.OnLeftButtonUp(point);
}

void SaveLoadScene::OnMouseMove(Input::Point& point)
{
    layout.OnMouseMove(point);
    for (PlayDataParts& slot : slots) slot.OnMouseMove(point);
}

ZANDREL_REGISTER_SCENE(SaveLoadScene);

}  // namespace Scenes
