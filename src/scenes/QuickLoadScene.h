#pragma once

// The quick-save ring (slots 100 to 199) seven rows at a time, over a picture of the story it was
// opened from; the row under the pointer lights up, and a row that holds a save loads after a
// question. Also the load step the save and load screen shares.

#include <array>
#include <ctime>
#include <memory>
#include <string>

#include "controls/Control.h"
#include "objects/BoardObject.h"
#include "objects/LayoutObject.h"
#include "scenes/OpenedFromStory.h"
#include "scenes/SaveLoadScene.h"
#include "scenes/Scene.h"
#include "sqlite/Connection.h"

namespace Controls {
class Scrollbar;
}

namespace Scenes {

// One row, drawn from its own copy of the layout "ADV_qload_Box".
class QuickLoadPlayData : public Controls::Control {
public:
    static constexpr int HighlightStrip = 112;
    static constexpr int NormalStrip = 132;
    static DigitCell DigitCellOf(int digit, bool highlighted)
    {
        return {500 + 16 * digit, highlighted ? HighlightStrip : NormalStrip};
    }
    static DigitCell ColonCell(bool highlighted) { return {660, highlighted ? HighlightStrip : NormalStrip}; }
    static DigitCell SlashCell(bool highlighted) { return {676, highlighted ? HighlightStrip : NormalStrip}; }
    static DigitCell BlankCell(bool highlighted) { return {692, highlighted ? HighlightStrip : NormalStrip}; }

    void Initialize() override;
    void Finalize() override { layout.Finalize(); }
    void Update() override { layout.Update(); }
    void DrawWithParent(const Objects::Transform*) override { Draw(); }
    void Draw() override;

    void OnLeftButtonUp(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;
    void OnLeftButtonDown(Input::Point&) override {}

    void Refresh();
    // "/" shows the blank cell, a digit its cell; anything else leaves the element as it is.
    void DrawDigit(const char* element, char character);
    // Inside the collision element's rectangle (left and top inside, right and bottom outside).
    bool Contains(const Input::Point& point);

    bool highlighted = false;
    int index = 0;
    std::time_t saveTime = 0;
    Objects::LayoutObject layout;
};

class QuickLoadScene : public Scene, public IOpenedFromStory {
public:
    static constexpr int RowCount = 7;
    static constexpr int FirstSlot = 100;
    static constexpr int RingSize = 100;
    static constexpr int LastTop = RingSize - RowCount;  // 93: slots 193 to 199

    void SetBackdrop(std::unique_ptr<Objects::BoardObject> picture) override { backdrop = std::move(picture); }

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Render() override;
    void OnDialogResult(const std::string& dialogName, int answer) override;
    void OnLeftButtonDown(Input::Point& point) override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;
    void OnWheel(std::int32_t delta) override;

    void BindScrollButtons();
    void SetUpRows();
    void BindScrollbar();
    void ScrollUpPage(Controls::Control* sender = nullptr);
    void ScrollUp(Controls::Control* sender = nullptr);
    void ScrollDown(Controls::Control* sender = nullptr);
    void ScrollDownPage(Controls::Control* sender = nullptr);
    void SetTop(int newTop);
    void OnScrollbarChanged(Controls::Control* sender);
    void RefreshRows();
    void ReadRowInfo(SQLite::PreparedStatement* query, QuickLoadPlayData& row);
    int CountQuickSaves();
    void OnRowClicked(Controls::Control* sender);
    // The first ring index shown when the list opens: the newest quick save in the bottom row.
    int StartTop();

    // Restores `slot` into the story that opened `scene` (or a new story when none did) and puts
    // that story in the screen's place. False (logged, the screen and the story as they were)
    // when the slot cannot be restored.
    static bool LoadFromSlot(Scene* scene, int slot);

    std::array<QuickLoadPlayData, RowCount> rows;
    int top = 0;
    Controls::Scrollbar* scrollbar = nullptr;
    std::unique_ptr<Objects::BoardObject> backdrop;
};

}  // namespace Scenes
