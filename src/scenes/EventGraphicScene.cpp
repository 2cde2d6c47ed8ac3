/*
 * Shows an event's pictures, read from the game database, where each picture (one display_order)
 * is built from texture tiles that pan between three stops when they exceed the screen. The
 * picture may also hold clickable regions that play a voice. viewState drives input: NormalView
 * advances pictures and pans, ClickMode plays region voices, and Panning ignores input until
 * PanStep reaches its stop. Open loads the layout and rows, binds the six control buttons and
 * shows a picture. OpenFromStory also enters ClickMode and makes closing leave the viewer.
 * ReturnOnce returns to the caller at most once, and Leave removes the last region voice.
 */
#include "scenes/EventGraphicScene.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "io/DataBaseManager.h"
#include "io/FileManager.h"
#include "input/MouseDecorater.h"
#include "scenes/ExtrasSupport.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"
#include "utility/Saturate.h"

namespace Scenes {
namespace {

// The sound type region voices are loaded under; each new region voice first removes the earlier
// ones of this type.
constexpr int VoiceType = 2;
constexpr int HandCursor = 1;
constexpr const char* CloseButton = "sp_graphic_click_x";
constexpr const char* IconButton = "sp_graphic_click_icon";
constexpr const char* UpButton = "sp_graphic_click_up";
constexpr const char* DownButton = "sp_graphic_click_down";
constexpr const char* LeftButton = "sp_graphic_click_left";
constexpr const char* RightButton = "sp_graphic_click_right";
// Its order matches the handlers array in Open; IsOverControl also scans it.
constexpr std::array<const char*, 6> ControlButtons = {CloseButton, IconButton, UpButton,
                                                       DownButton,  LeftButton, RightButton};

}  // namespace

EventGraphicScene::~EventGraphicScene() { ClearTiles(); }

void EventGraphicScene::Open(const std::string& eventName, int picture)
{
    SetupCamera();
    layout.Load("SP_Graphic_click");
    layout.visible = 1;
    layout.alpha = 255;
    LoadPictureRows(eventName);
    // Handlers in ControlButtons order, so entry i answers button i. A button missing from the
    // layout is skipped.
    void (EventGraphicScene::*handlers[6])(Controls::Control*) = {
        &EventGraphicScene::OnCloseClicked, &EventGraphicScene::OnIconClicked, &EventGraphicScene::PanUp,
        &EventGraphicScene::PanDown,        &EventGraphicScene::PanLeft,       &EventGraphicScene::PanRight};
    for (std::size_t i = 0; i < ControlButtons.size(); ++i) {
        if (Controls::Button* button = FindButton(layout, ControlButtons[i])) {
            button->clickEffect = Controls::EnlargeEffect;
            Controls::Bind(*button, Controls::EventClick, this, handlers[i]);
        }
    }
    // The state is reset only when it differs, because ShowPicture has already updated the
    // controls for NormalView.
    ShowPicture(picture);
    if (viewState != NormalView) {
        viewState = NormalView;
        UpdateControls();
    }
}

// Open already shows the picture in NormalView, so the state is switched afterwards and the
// controls are updated again.
void EventGraphicScene::OpenFromStory(const std::string& eventName, int picture)
{
    Open(eventName, picture);
    fromStory = true;
    viewState = ClickMode;
    UpdateControls();
}

void EventGraphicScene::LoadPictureRows(const std::string& eventName)
{
    auto* databases = IO::DataBaseManager::GetInstance();
    if (databases == nullptr || !databases->GetGameDb().IsOpen()) return;
    SQLite::Connection& db = databases->GetGameDb();
    // With "select *" the columns are read by position from 1, so the table's column order must
    // match.
    auto rows = db.Prepare("select * from eventgraphicclick_info where eventname = ? order by display_order");
    if (rows == nullptr) return;
    rows->BindText(1, eventName);
    // Old rows are cleared only once the query exists, so a failed prepare keeps the previous
    // rows.
    ClearRows();
    while (rows->StepRow()) {
        PictureRow row;
        row.cgName = rows->ColumnText(1);
        row.image = rows->ColumnText(2);
        row.displayOrder = rows->ColumnInt(3);
        row.x = rows->ColumnInt(4);
        row.y = rows->ColumnInt(5);
        row.width = rows->ColumnInt(6);
        row.height = rows->ColumnInt(7);
        pictureRows.push_back(std::move(row));
    }
    // Pictures are expected to be numbered 0..pictureCount-1, because ShowPicture compares indices
    // with this count and filters rows by equality.
    auto count = db.Prepare("SELECT count(distinct display_order) FROM eventgraphicclick_info where eventname = ?");
    pictureCount = 0;
    if (count != nullptr && count->BindText(1, eventName) && count->StepRow()) pictureCount = count->ColumnInt(0);
}

void EventGraphicScene::ShowPicture(int picture)
{
    // Advancing past the last picture leaves the viewer. Before the viewer is pushed it has no
    // caller, so ReturnOnce does nothing then.
    if (picture >= pictureCount) {
        ReturnOnce();
        return;
    }
    // Every row of this display_order adds a tile; cgName keeps the last row's name, which selects
    // the regions.
    ClearTiles();
    std::string cgName;
    for (const PictureRow& row : pictureRows) {
        if (row.displayOrder != picture) continue;
        AddTile(row.image, row.x, row.y, row.width, row.height);
        cgName = row.cgName;
    }
    currentPicture = picture;
    LoadRegions(cgName, picture);
    panMode = NoPan;
    panPosition = 1;
    ComputePanning();
    UpdateControls();
    // The view starts at the middle stop. For a single tile panPositions is zeroed and the offset
    // stays 0.
    offset = {};
    if (panMode == PanHorizontal) offset.x = panPositions[1].x;
    else if (panMode == PanVertical) offset.y = panPositions[1].y;
}

// The regions of one picture, keyed by the CG name and display order; they are read by position
// like the picture rows.
void EventGraphicScene::LoadRegions(const std::string& cgName, int picture)
{
    ClearRegions();
    auto* databases = IO::DataBaseManager::GetInstance();
    if (databases == nullptr || !databases->GetGameDb().IsOpen()) return;
    auto statement =
        databases->GetGameDb().Prepare("select * from eventgraphicclick_rect where cg_name = ? and display_order = ?");
    if (statement == nullptr) return;
    statement->BindText(1, cgName);
    statement->BindInt(2, picture);
    while (statement->StepRow()) {
        Region region;
        region.name = statement->ColumnText(1);
        region.x = statement->ColumnInt(2);
        region.y = statement->ColumnInt(3);
        region.width = statement->ColumnInt(4);
        region.height = statement->ColumnInt(5);
        region.voice = statement->ColumnText(6);
        regions.push_back(std::move(region));
    }
}

// The row's width and height are set on the board's vertex, and the board is placed later in
// Update from x, y and the pan offset.
void EventGraphicScene::AddTile(const std::string& image, int x, int y, int width, int height)
{
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    auto* files = IO::FileManager::GetInstance();
    if (boards == nullptr || files == nullptr) return;
    Drawing::TextureBoard* board =
        boards->CreateBoardFromImage(files->GetPath(IO::FileManager::Texture) + "Event\\" + image);
    // A picture that cannot be read adds no tile (the loader logged why).
    if (board == nullptr || !board->vertex) {
        // A board created without a vertex is still released here.
        boards->ReleaseBoard(board);
        return;
    }
    board->vertex->width = width;
    board->vertex->height = height;
    board->SetSourcePosition(0.0f, 0.0f);
    tiles.push_back({board, x, y});
}

// Tiles are emptied after releasing, so the destructor and Finalize can both call this without
// releasing a board twice.
void EventGraphicScene::ClearTiles()
{
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    for (Tile& tile : tiles) {
        if (boards != nullptr) boards->ReleaseBoard(tile.board);
        tile.board = nullptr;
    }
    tiles.clear();
}

// Finds three stops along the covered area: 0 shows the top-left, 1 centres it and 2 shows the
// bottom-right. For example, on a 1280-wide screen with tiles spanning 0..2560, the x stops are 0,
// -640 and -1280.
void EventGraphicScene::ComputePanning()
{
    if (tiles.empty()) return;
    if (tiles.size() == 1) {
        panMode = NoPan;
        panPosition = 1;
        panPositions = {};
        return;
    }
    const Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    const int screenWidth = graphics != nullptr ? graphics->gameWidth : 0;
    const int screenHeight = graphics != nullptr ? graphics->gameHeight : 0;
    // left and top start at 0, so tiles placed at positive coordinates still measure from the
    // origin.
    int right = 0, bottom = 0, left = 0, top = 0;
    for (const Tile& tile : tiles) {
        const int width = tile.board->vertex ? tile.board->vertex->width : 0;
        const int height = tile.board->vertex ? tile.board->vertex->height : 0;
        right = std::max(right, tile.x + width);
        bottom = std::max(bottom, tile.y + height);
        left = std::min(left, tile.x);
        top = std::min(top, tile.y);
    }
    panPositions[0] = {left, top};
    panPositions[1] = {-((right - screenWidth - left) / 2), -((bottom - screenHeight - top) / 2)};
    panPositions[2] = {screenWidth - right, screenHeight - bottom};
    // Width wins: a picture larger in both directions pans only horizontally.
    if (right > screenWidth) panMode = PanHorizontal;
    else if (bottom > screenHeight) panMode = PanVertical;
    else panMode = NoPan;
}

// Close shows only outside NormalView. The pan arrows show only in NormalView, for the axis that
// pans. The icon shows only in NormalView when the picture has regions.
void EventGraphicScene::UpdateControls()
{
    const bool normal = viewState == NormalView;
    auto show = [this](const char* name, bool shown) {
        if (Controls::Button* button = FindButton(layout, name)) button->visible = shown ? 1 : 0;
    };
    show(CloseButton, !normal);
    show(UpButton, normal && panMode == PanVertical);
    show(DownButton, normal && panMode == PanVertical);
    show(LeftButton, normal && panMode == PanHorizontal);
    show(RightButton, normal && panMode == PanHorizontal);
    if (Controls::Button* icon = FindButton(layout, IconButton)) {
        const bool shown = normal && !regions.empty();
        icon->visible = shown ? 1 : 0;
        icon->alpha = shown ? 255 : 0;
    }
}

// axis is compared with panMode, so an arrow for the other axis does nothing. A target outside
// stops 0..2 is refused, which stops panning past either end.
void EventGraphicScene::StartPan(int axis, int direction)
{
    if (viewState != NormalView || panMode != axis) return;
    const int target = panPosition + direction;
    if (target < 0 || target > 2) return;
    const int distance = axis == PanHorizontal ? panPositions[target].x - panPositions[panPosition].x
                                               : panPositions[target].y - panPositions[panPosition].y;
    // The curve spans the pixel distance between the two stops over PanFrames frames; a negative
    // distance pans the other way.
    panCurve.Init(Utility::IncrementCalculator::EaseOut, static_cast<float>(distance), PanFrames);
    panFrom = panPosition;
    panTo = target;
    panFrame = 0;
    viewState = Panning;
}

void EventGraphicScene::PanUp(Controls::Control*) { StartPan(PanVertical, -1); }
void EventGraphicScene::PanDown(Controls::Control*) { StartPan(PanVertical, 1); }
void EventGraphicScene::PanLeft(Controls::Control*) { StartPan(PanHorizontal, -1); }
void EventGraphicScene::PanRight(Controls::Control*) { StartPan(PanHorizontal, 1); }

// Each frame places the view at the starting stop plus the curve's value, cut to whole pixels.
// After PanFrames the view snaps exactly to the target stop and input resumes.
void EventGraphicScene::PanStep()
{
    if (viewState != Panning || panMode == NoPan) return;
    const int moved = static_cast<int>(panCurve.Value(panFrame));
    if (panMode == PanHorizontal) offset.x = panPositions[panFrom].x + moved;
    else offset.y = panPositions[panFrom].y + moved;
    ++panFrame;
    if (panFrame > PanFrames) {
        offset = {};
        if (panMode == PanHorizontal) offset.x = panPositions[panTo].x;
        else offset.y = panPositions[panTo].y;
        viewState = NormalView;
        panPosition = panTo;
    }
}

// Tiles are placed every frame from their row position plus the pan offset.
void EventGraphicScene::Update()
{
    PanStep();
    for (Tile& tile : tiles) {
        tile.board->x = tile.x + offset.x;
        tile.board->y = tile.y + offset.y;
    }
    layout.Update();
}

// The tiles are drawn first, so the layout's buttons sit on top of the picture.
void EventGraphicScene::Render()
{
    for (Tile& tile : tiles) tile.board->Draw(nullptr);
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
}

// Region coordinates are shifted by the resting stop, which holds because clicks are ignored while
// panning. The first matching region in row order wins.
const EventGraphicScene::Region* EventGraphicScene::FindRegion(const Input::Point& point) const
{
    int shiftX = 0, shiftY = 0;
    if (panMode == PanHorizontal) shiftX = panPositions[panPosition].x;
    else if (panMode == PanVertical) shiftY = panPositions[panPosition].y;
    for (const Region& region : regions) {
        // Saturating adds keep extreme database values from overflowing when the offset is
        // applied.
        const int left = Utility::SaturatingAdd(region.x, shiftX);
        const int top = Utility::SaturatingAdd(region.y, shiftY);
        if (Objects::RectContains(left, top, region.width, region.height, point.x, point.y)) return &region;
    }
    return nullptr;
}

// Hidden buttons do not count, so a click where a hidden arrow would be still advances the
// picture.
bool EventGraphicScene::IsOverControl(const Input::Point& point) const
{
    for (const char* name : ControlButtons) {
        const Controls::Button* button = FindButton(layout, name);
        if (button == nullptr || button->visible == 0) continue;
        if (Objects::RectContains(Utility::SaturateCast<int>(button->x), Utility::SaturateCast<int>(button->y),
                                  button->width, button->height, point.x, point.y))
            return true;
    }
    return false;
}

void EventGraphicScene::OnLeftButtonUp(Input::Point& point)
{
    if (viewState == Panning) return;
    // The layout sees the click first so buttons fire. A click that lands on a visible control
    // goes no further.
    layout.OnLeftButtonUp(point);
    if (IsOverControl(point)) return;
    if (viewState == NormalView) {
        ShowPicture(currentPicture + 1);
    } else if (viewState == ClickMode) {
        const Region* region = FindRegion(point);
        Audio::SoundManager* sound = Audio::SoundManager::GetInstance();
        if (region == nullptr || sound == nullptr) return;
        sound->RemoveType(VoiceType);
        sound->Load(region->voice, VoiceType);
        sound->Play(region->voice, 0);
        regionVoice = region->voice;
    }
}

// Only ClickMode asks for the hand cursor, and only while the pointer is over a region.
void EventGraphicScene::OnMouseMove(Input::Point& point)
{
    if (viewState == Panning) return;
    layout.OnMouseMove(point);
    if (viewState == ClickMode && FindRegion(point) != nullptr) {
        if (auto* cursor = Input::MouseDecorater::GetInstance()) cursor->SetKind(HandCursor);
    }
}

void EventGraphicScene::OnRightButtonUp(Input::Point& point)
{
    if (viewState == Panning) return;
    Scene::OnRightButtonUp(point);
    // The base handler may already have left through Back, which sets returned; nothing more is
    // done then.
    if (returned) return;
    if (viewState == NormalView) {
        ReturnOnce();
    } else if (viewState == ClickMode) {
        if (fromStory) {
            ReturnOnce();
        } else {
            viewState = NormalView;
            UpdateControls();
        }
    }
}

// From the story, close leaves the viewer; otherwise it only leaves ClickMode.
void EventGraphicScene::OnCloseClicked(Controls::Control*)
{
    if (fromStory) {
        ReturnOnce();
    } else if (viewState != NormalView) {
        viewState = NormalView;
        UpdateControls();
    }
}

void EventGraphicScene::OnIconClicked(Controls::Control*)
{
    if (viewState == ClickMode) return;
    viewState = ClickMode;
    UpdateControls();
}

void EventGraphicScene::Back(Controls::Control*) { ReturnOnce(); }

// returned is set before ReturnToCaller, so repeated clicks or a second right click do not return
// twice.
void EventGraphicScene::ReturnOnce()
{
    // Before it is pushed the viewer has no caller: nothing to go back to yet.
    if (returned || caller == nullptr) return;
    SceneManager* manager = SceneManager::GetInstance();
    if (manager == nullptr) return;
    returned = true;
    manager->ReturnToCaller(this);
}

void EventGraphicScene::Leave()
{
    // Ended or not, it would play again when the story resumes its paused voices.
    if (regionVoice.empty()) return;
    if (Audio::SoundManager* sound = Audio::SoundManager::GetInstance()) sound->Remove(regionVoice);
    regionVoice.clear();
}

// The base is finalized first, then the rows, the regions and the tile boards are dropped.
void EventGraphicScene::Finalize()
{
    Scene::Finalize();
    ClearRows();
    ClearRegions();
    ClearTiles();
}

ZANDREL_REGISTER_SCENE(EventGraphicScene);

}  // namespace Scenes
