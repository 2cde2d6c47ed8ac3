#pragma once

// Saving and loading the hundred normal slots: ten pages of ten, each slot showing its save date
// and time, its number, its picture and a mark on the one saved last. The opener chooses saving
// (the story's save button) or loading (the story's load button, the title); the screen opens on
// the page of the last save.

#include <array>
#include <ctime>
#include <memory>
#include <string>

#include "controls/Control.h"
#include "objects/LayoutObject.h"
#include "scenes/OpenedFromStory.h"
#include "scenes/Scene.h"
#include "sqlite/Connection.h"

namespace Scenes {

// Where the digit pictures of a slot lie in their sheet.
struct DigitCell {
    int x = 0;
    int y = 0;
    bool operator==(const DigitCell&) const = default;
};

// Shows the cell of the digit sheet on the layout's board of that name; nothing without one.
void ShowDigitCell(Objects::LayoutObject& layout, const char* element, DigitCell cell);
// The save database, null before the databases exist.
SQLite::Connection* SaveDatabase();

// One slot, drawn from its own copy of the layout "Save_Box". Not an object of the scene's object
// manager: the scene hands it the mouse events.
class PlayDataParts : public Controls::Control {
public:
    static constexpr DigitCell BlankDateCell = {488, 24};
    static DigitCell DateCell(int digit) { return {332 + 16 * digit, 44}; }
    static DigitCell NumberCell(int digit) { return {376 + 20 * (digit % 6), 20 * (digit / 6)}; }

    void Initialize() override;
    void Finalize() override { layout.Finalize(); }
    void Update() override { layout.Update(); }
    void DrawWithParent(const Objects::Transform*) override { Draw(); }
    void Draw() override;

    // A click inside the slot (its left and top edges inside, right and bottom outside).
    void OnLeftButtonUp(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;
    void OnLeftButtonDown(Input::Point&) override {}

    // Digits, newest mark and picture from the fields.
    void Refresh();
    bool Contains(const Input::Point& point);
    std::string GetThumbnailPath() const { return thumbnailPath; }
    // The local time as twelve digits ("%Y%m%d%H%M"); empty when it cannot be shown.
    static std::string FormatSaveTime(std::time_t time);

    bool loadMode = false;
    int slotId = 0;
    std::time_t saveTime = 0;
    bool newest = false;
    std::string thumbnailPath;
    Objects::LayoutObject layout;
};

class SaveLoadScene : public Scene, public IOpenedFromStory {
public:
    static constexpr int SlotCount = 10;
    static constexpr int PageCount = 10;
    enum Mode { SaveMode = 0, LoadMode = 1 };

    void SetOpenMode(int openMode) override { mode = openMode; }

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Render() override;
    void OnDialogResult(const std::string& dialogName, int answer) override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;

    void SetUpSlots();
    void BindPageButtons();
    void ApplyLoadBackground();
    // Pages 0 to 9; any other is ignored.
    void ShowPage(int page);
    void OnPageButtonClicked(Controls::Control* sender);
    void ShowPreviousPage(Controls::Control* sender = nullptr);
    void ShowNextPage(Controls::Control* sender = nullptr);
    void OnSlotClicked(Controls::Control* sender);
    void RequestSave(int slot);
    void RequestLoad(int slot);
    // False (logged) when the story could not be saved.
    bool SaveToSlot(int slot);
    void ReadSlotInfo(SQLite::PreparedStatement* query, PlayDataParts& control);
    // The page the screen opens on: that of the last save when it still holds one.
    int StartPage();

    int mode = SaveMode;
    std::array<PlayDataParts, SlotCount> slots;
    int currentPage = 0;
    bool refreshPending = false;
};

}  // namespace Scenes
