/*
 * Runs the event-picture gallery. The tab index selects rows of the game database's
 * special_eventgraphic table into `entries`, and each page fills up to twelve slots by replacing
 * the layout's slot button with a thumbnail object loaded from the UI object folder. Each slot's
 * state and new mark come from the system variable named by the row's event. `items` holds the
 * per-slot pointers for the page on screen. Every tab or page change runs LoadTab (tab changes
 * only), then UpdatePageButtons to clamp `page`, then ShowGalleryPage. A thumbnail click sets the
 * event's variable to 2 and pushes the viewer over this scene.
 */
#include "scenes/SpecialGraphicScene.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "debug/DebugManager.h"
#include "drawing/TextureBoard.h"
#include "io/DataBaseManager.h"
#include "io/FileManager.h"
#include "objects/BoardObject.h"
#include "objects/ObjectLoader.h"
#include "scenes/EventGraphicScene.h"
#include "scenes/ExtrasSupport.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"

namespace Scenes {
namespace {

// Sound type that Back removes from the sound manager before leaving.
constexpr int VoiceType = 2;
// Names are built with NumberedName: tabs are numbered 1 to 8, and slots and marks use two digits,
// so slot 3 is "sp_graphic_01_CG03".
constexpr const char* TabFormat = "sp_graphic_chara%d";
constexpr const char* SlotFormat = "sp_graphic_01_CG%02d";
constexpr const char* MarkFormat = "sp_graphic_new%02d";
// Where the tab label's cells stand in its picture.
constexpr int LabelCellX = 400;
// Tab index 2 reads the label from source position (400, 72).
constexpr int LabelCellHeight = 36;

}  // namespace

void EventGraphicItem::Bind(Controls::Button* thumbnail, Objects::BoardObject* mark, const std::string& event)
{
    button = thumbnail;
    newMark = mark;
    eventName = event;
}

void EventGraphicItem::Reset()
{
    button = nullptr;
    newMark = nullptr;
    eventName.clear();
}

void SpecialGraphicScene::Initialize()
{
    SetupCamera();
    layout.Load("SP_Graphic");
    layout.visible = 1;
    layout.alpha = 255;
    BindSystemButtons();
    BindTabButtons();
    // Tabs are indexed from 0 while their button names count from 1, so loading tab 0 selects the
    // button numbered 1.
    LoadTab(0);
    SetButtonSelected(FindButton(layout, NumberedName(TabFormat, 1)), true);
    page = 0;
    UpdatePageButtons();
    ShowGalleryPage(page);
}

void SpecialGraphicScene::BindTabButtons()
{
    for (int n = 1; n <= TabCount; ++n) {
        if (Controls::Button* tab = FindButton(layout, NumberedName(TabFormat, n))) {
            tab->clickEffect = Controls::EnlargeEffect;
            Controls::Bind(*tab, Controls::EventClick, this, &SpecialGraphicScene::OnTabClicked);
        }
    }
    if (Controls::Button* back = FindButton(layout, "sp_graphic_back")) {
        back->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*back, Controls::EventClick, this, &SpecialGraphicScene::OnPreviousPage);
    }
    if (Controls::Button* next = FindButton(layout, "sp_graphic_next")) {
        next->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*next, Controls::EventClick, this, &SpecialGraphicScene::OnNextPage);
    }
}

void SpecialGraphicScene::LoadTab(int tab)
{
    auto* databases = IO::DataBaseManager::GetInstance();
    // Entries are cleared only after the statement is ready, so a closed database or a failed
    // query leaves the previous tab's entries in place.
    if (databases == nullptr || !databases->GetGameDb().IsOpen()) return;
    auto statement = databases->GetGameDb().Prepare("select * from special_eventgraphic where type = ?");
    if (statement == nullptr) return;
    statement->BindInt(1, tab);
    // Because the query uses select *, column 1 of each row is taken as the thumbnail file name
    // and column 2 as the event name.
    ClearEntries();
    while (statement->StepRow()) entries.push_back({statement->ColumnText(1), statement->ColumnText(2)});
}

int SpecialGraphicScene::LastPage() const
{
    const int count = static_cast<int>(entries.size());
    // 12 entries give last page 0 and 13 give last page 1; 0 entries give -1, which is raised to 0
    // below.
    const int last = count % SlotCount == 0 ? count / SlotCount - 1 : count / SlotCount;
    // A tab without pictures still has its one, empty, page.
    return std::max(last, 0);
}

void SpecialGraphicScene::UpdatePageButtons()
{
    Controls::Button* back = FindButton(layout, "sp_graphic_back");
    Controls::Button* next = FindButton(layout, "sp_graphic_next");
    if (back == nullptr || next == nullptr) return;
    const int last = LastPage();
    // This clamp keeps OnPreviousPage and OnNextPage in range: a decrement below 0 comes back to 0
    // before any page is shown.
    page = std::clamp(page, 0, last);
    back->visible = page == 0 ? 0 : 1;
    next->visible = page == last ? 0 : 1;
}

void SpecialGraphicScene::OnPreviousPage(Controls::Control*)
{
    --page;
    UpdatePageButtons();
    ShowGalleryPage(page);
}

void SpecialGraphicScene::OnNextPage(Controls::Control*)
{
    ++page;
    UpdatePageButtons();
    ShowGalleryPage(page);
}

void SpecialGraphicScene::ShowGalleryPage(int shownPage)
{
    const int count = static_cast<int>(entries.size());
    // A page outside the range returns before anything is cleared, leaving the slots as they were.
    if (shownPage < 0 || shownPage > LastPage()) return;
    // Every slot is emptied first: its mark and thumbnail are hidden and the pointers are dropped.
    // The buttons stay in the layout until a slot with an entry replaces them below.
    for (EventGraphicItem& item : items) {
        ShowObject(item.newMark, false);
        if (item.button != nullptr) item.button->visible = 0;
        item.Reset();
    }
    auto* files = IO::FileManager::GetInstance();
    const std::string objectFolder = files != nullptr ? files->GetPath(IO::FileManager::Object) : std::string();
    Objects::ObjectLoader loader;
    for (int slot = 1; slot <= SlotCount; ++slot) {
        const std::string slotName = NumberedName(SlotFormat, slot);
        // Index of the entry for this slot: page 1, slot 3 gives 1 * 12 + 2 = 14.
        const int k = shownPage * SlotCount + slot - 1;
        if (k >= count) {
            // A slot past the tab's pictures shows nothing and takes no click.
            if (Objects::Object* left = layout.FindChild(slotName)) left->visible = 0;
            ShowObject(FindBoard(layout, NumberedName(MarkFormat, slot)), false);
            continue;
        }
        float placeX = 0.0f;
        float placeY = 0.0f;
        // The slot's current button, either from the layout file or a thumbnail from an earlier
        // page, is removed from the layout and finalized. The new thumbnail takes over its
        // position.
        if (Controls::Button* old = FindButton(layout, slotName)) {
            placeX = old->x;
            placeY = old->y;
            const auto at = std::find_if(layout.children.begin(), layout.children.end(),
                                         [old](const auto& child) { return child.get() == old; });
            std::unique_ptr<Objects::Object> removed = std::move(*at);
            layout.children.erase(at);
            removed->Finalize();
        }
        const GalleryEntry& entry = entries[k];
        // The file path is the object folder plus "UI\\", the thumbnail name and ".qvobj".
        std::unique_ptr<Objects::Object> object(loader.Load(objectFolder + "UI\\" + entry.thumbnail + ".qvobj"));
        // Only a Button is kept, handed to the layout by release. Any other loaded object is
        // finalized here and then deleted when `object` goes out of scope.
        auto* thumbnail = dynamic_cast<Controls::Button*>(object.get());
        if (thumbnail == nullptr && object != nullptr) object->Finalize();
        if (thumbnail != nullptr) object.release();
        Objects::Object* loaded = nullptr;
        if (thumbnail == nullptr) {
            Debug::DebugManager::Log("gallery thumbnail " + entry.thumbnail + " could not be loaded.\n");
        } else {
            // The thumbnail is added under the slot's name, so the next page's pass finds and
            // replaces it.
            layout.AddChild(slotName, thumbnail, "sp_graphic_bg");
            thumbnail->clickEffect = Controls::EnlargeEffect;
            thumbnail->x = placeX;
            thumbnail->y = placeY;
            thumbnail->alpha = 255;
            Controls::Bind(*thumbnail, Controls::EventClick, this, &SpecialGraphicScene::OnThumbnailClicked);
            loaded = thumbnail;
        }
        Objects::BoardObject* mark = FindBoard(layout, NumberedName(MarkFormat, slot));
        // The slot is bound even when loading failed (a null button), so its mark is still shown
        // or hidden below.
        items[slot - 1].Bind(thumbnail, mark, entry.eventName);
        // A value of 0 or less means the story has not shown the picture yet. Any positive value
        // other than 2 shows the new mark; 2, set by OnThumbnailClicked, hides it.
        const int seen = SystemVariableValue(entry.eventName);
        if (seen <= 0) {
            // Not shown by the story yet: disabled, no click.
            if (thumbnail != nullptr) {
                thumbnail->visible = 1;
                // Stays visible but inactive, so the slot is seen as locked.
                thumbnail->state = Controls::ButtonInactive;
            }
            ShowObject(mark, false);
        } else {
            if (loaded != nullptr) loaded->visible = 1;
            ShowObject(mark, seen != 2);
        }
    }
}

void SpecialGraphicScene::OnTabClicked(Controls::Control* sender)
{
    int number = 0;
    // Reads the number back out of a name built with TabFormat: the button numbered 3 gives tab
    // index 2.
    if (sender == nullptr || !ReadNumberedName(sender->name, TabFormat, number)) return;
    const int tab = number - 1;
    // Only the clicked tab's button stays selected.
    for (int n = 1; n <= TabCount; ++n) SetButtonSelected(FindButton(layout, NumberedName(TabFormat, n)), n - 1 == tab);
    if (Objects::BoardObject* label = FindBoard(layout, "sp_graphic_name")) {
        // The label shows the tab's name by moving its source rectangle down one cell height per
        // tab.
        if (label->board != nullptr)
            label->board->SetSourcePosition(static_cast<float>(LabelCellX), static_cast<float>(tab * LabelCellHeight));
    }
    LoadTab(tab);
    // A new tab always opens on its first page.
    page = 0;
    UpdatePageButtons();
    ShowGalleryPage(page);
}

void SpecialGraphicScene::OnThumbnailClicked(Controls::Control* sender)
{
    int slot = 0;
    if (sender == nullptr || !ReadNumberedName(sender->name, SlotFormat, slot)) return;
    // A thumbnail left from another page or tab never reaches past the current entries.
    const int index = page * SlotCount + slot - 1;
    // Rejects slot numbers outside 1 to 12 and indexes past the current entries.
    if (slot < 1 || slot > SlotCount || index < 0 || index >= static_cast<int>(entries.size())) return;
    const std::string eventName = entries[index].eventName;
    // Marks the picture as opened here, so its new mark stays hidden from now on.
    SetSystemVariable(eventName, 2);
    ShowObject(items[slot - 1].newMark, false);
    SceneManager* manager = SceneManager::GetInstance();
    if (manager == nullptr) return;
    // CreateScene may return null or a scene of another class; in either case nothing is pushed.
    Scene* created = manager->CreateScene("EventGraphicScene");
    auto* viewer = dynamic_cast<EventGraphicScene*>(created);
    if (viewer == nullptr) return;
    // The viewer is given its picture before PushScene makes it current.
    viewer->Open(eventName, 0);
    // The gallery stays alive as the caller and becomes current again when the viewer goes back.
    manager->PushScene(viewer, this);
}

void SpecialGraphicScene::Back(Controls::Control* sender)
{
    if (auto* sound = Audio::SoundManager::GetInstance()) sound->RemoveType(VoiceType);
    Scene::Back(sender);
}

void SpecialGraphicScene::Finalize()
{
    // Finalizes the base scene first. `items` only points into the layout, so its entries are
    // reset, not deleted.
    Scene::Finalize();
    for (EventGraphicItem& item : items) item.Reset();
    ClearEntries();
}

// Registered as "SpecialGraphicScene", the name the extras menu passes to CreateScene.
ZANDREL_REGISTER_SCENE(SpecialGraphicScene);

}  // namespace Scenes
