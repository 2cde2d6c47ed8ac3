#pragma once

// The event-picture viewer: one event of the story full screen, picture after picture, each made
// of image tiles. A picture wider or taller than the screen pans between three positions with
// arrow buttons; in click mode regions of the picture play voices. A click outside click mode
// shows the next picture; after the last one the viewer returns to the screen that opened it.
//
// Openers create it by name ("EventGraphicScene"), call Open (the gallery) or OpenFromStory (the
// story's click button: click mode, and "x" or a right click goes back to the story), and push it
// over themselves.

#include <array>
#include <string>
#include <vector>

#include "scenes/OpenedFromStory.h"
#include "scenes/Scene.h"
#include "utility/IncrementCalculator.h"

namespace Drawing {
class TextureBoard;
}

namespace Scenes {

class EventGraphicScene : public Scene, public IOpenedFromStory {
public:
    enum ViewState { NotOpened = -1, NormalView = 0, ClickMode = 1, Panning = 2 };
    enum PanMode { NoPan = 0, PanHorizontal = 1, PanVertical = 2 };
    static constexpr int PanFrames = 30;

    struct PictureRow {
        std::string cgName;
        std::string image;
        int displayOrder = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };
    struct Region {
        std::string name;
        int x = 0, y = 0, width = 0, height = 0;
        std::string voice;
    };
    struct Tile {
        Drawing::TextureBoard* board = nullptr;
        int x = 0, y = 0;
    };
    struct Offset {
        int x = 0, y = 0;
    };

    ~EventGraphicScene() override;

    // The set-up happens in Open.
    void Initialize() override {}
    void Finalize() override;
    void Update() override;
    void Render() override;
    void Back(Controls::Control* sender) override;
    // The region voice played here goes before the screen below resumes its own voices.
    void Leave() override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnRightButtonUp(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;

    // Loads the event's pictures and shows picture `picture` in normal view.
    void Open(const std::string& eventName, int picture);
    // The same for the story: click mode, and leaving click mode leaves the viewer.
    void OpenFromStory(const std::string& eventName, int picture);
    // The story's picture button hands over what it shows.
    void ShowStoryEventPicture(const std::string& eventName, int displayOrder) override
    {
        OpenFromStory(eventName, displayOrder);
    }

    void ShowPicture(int picture);
    void LoadPictureRows(const std::string& eventName);
    void LoadRegions(const std::string& cgName, int picture);
    void AddTile(const std::string& image, int x, int y, int width, int height);
    void ComputePanning();
    void UpdateControls();
    void PanStep();
    // The first region under the point at the current pan position, or null.
    const Region* FindRegion(const Input::Point& point) const;
    bool IsOverControl(const Input::Point& point) const;

    void OnCloseClicked(Controls::Control* sender);
    void OnIconClicked(Controls::Control* sender);
    void PanUp(Controls::Control* sender);
    void PanDown(Controls::Control* sender);
    void PanLeft(Controls::Control* sender);
    void PanRight(Controls::Control* sender);

    void ClearRows() { pictureRows.clear(); }
    void ClearRegions() { regions.clear(); }
    void ClearTiles();

    int viewState = NotOpened;
    bool fromStory = false;
    std::vector<PictureRow> pictureRows;
    int pictureCount = 0;
    int currentPicture = 0;
    std::vector<Region> regions;
    std::vector<Tile> tiles;
    int panMode = NoPan;
    std::array<Offset, 3> panPositions{};
    int panPosition = 1;
    Offset offset;
    Utility::IncrementCalculator panCurve;
    int panFrame = 0;
    int panFrom = 1;
    int panTo = 1;
    // The viewer goes back to its caller once only.
    bool returned = false;
    // The last region voice played (each click removes the one before).
    std::string regionVoice;

private:
    void StartPan(int axis, int direction);
    void ReturnOnce();
};

}  // namespace Scenes
