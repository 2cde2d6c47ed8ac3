#pragma once

// The event-picture gallery: the story's event pictures as thumbnails under eight character
// tabs, twelve a page. A picture the story has not shown is disabled, one shown but not yet
// opened here carries a new mark; a click clears the mark and opens the picture in the viewer.

#include <array>
#include <string>
#include <vector>

#include "scenes/Scene.h"

namespace Controls {
class Button;
}

namespace Objects {
class BoardObject;
}

namespace Scenes {

struct GalleryEntry {
    std::string thumbnail;
    std::string eventName;
};

// What one thumbnail slot of the shown page holds (none of it owned).
struct EventGraphicItem {
    Controls::Button* button = nullptr;
    Objects::BoardObject* newMark = nullptr;
    std::string eventName;
    void Bind(Controls::Button* thumbnail, Objects::BoardObject* mark, const std::string& event);
    void Reset();
};

class SpecialGraphicScene : public Scene {
public:
    static constexpr int TabCount = 8;
    static constexpr int SlotCount = 12;

    void Initialize() override;
    void Finalize() override;
    void Back(Controls::Control* sender) override;

    void BindTabButtons();
    // The rows of tab 0 to 7.
    void LoadTab(int tab);
    void ClearEntries() { entries.clear(); }
    void ShowGalleryPage(int shownPage);
    // Keeps `page` within the pages of the tab and shows only the page buttons that lead on.
    void UpdatePageButtons();
    int LastPage() const;

    void OnTabClicked(Controls::Control* sender);
    void OnPreviousPage(Controls::Control* sender);
    void OnNextPage(Controls::Control* sender);
    void OnThumbnailClicked(Controls::Control* sender);

    std::vector<GalleryEntry> entries;
    std::array<EventGraphicItem, SlotCount> items;
    int page = 0;
};

}  // namespace Scenes
