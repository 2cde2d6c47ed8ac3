/*
 * Loads a scrollbar from an object file, builds its track and thumb boards from one UI image, and
 * lets the left button drag the thumb along one axis. A press inside the thumb starts a drag and
 * records where in the thumb it was grabbed. Each move while dragging sets the thumb's offset to
 * the pointer minus the bar's position minus that grab offset, clamped to minimum and maximum, and
 * raises EventValueChanged when it changes. Release ends the drag.
 */
#include "controls/Scrollbar.h"

#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "objects/BoardObject.h"
#include "utility/Saturate.h"

namespace Controls {

void Scrollbar::Initialize()
{
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    auto* files = IO::FileManager::GetInstance();
    // The image lives under the texture directory's UI folder; with no file manager the path is
    // relative.
    const std::string path =
        (files != nullptr ? files->GetPath(IO::FileManager::Texture) : std::string()) + "UI\\" + imageFile;
    if (boards != nullptr) {
        // Boards are created once; a repeated Initialize keeps them and only re-cuts the track.
        if (trackBoard == nullptr) {
            trackBoard = boards->CreateBoardFromFile(trackRect.width, trackRect.height, path);
        }
        if (trackBoard != nullptr) {
            trackBoard->SetSourcePosition(static_cast<float>(trackRect.x), static_cast<float>(trackRect.y));
        }
        if (thumbBoard == nullptr) thumbBoard = boards->CreateBoardFromFile(thumbRect.width, thumbRect.height, path);
    }
    // Initialize always ends any drag.
    dragging = 0;
}

void Scrollbar::Finalize()
{
    Objects::ReleaseBoard(trackBoard);
    Objects::ReleaseBoard(thumbBoard);
}

int Scrollbar::ThumbLeft() const { return Utility::SaturatingAdd(Utility::SaturateCast<int>(x), thumbOffsetX); }

int Scrollbar::ThumbTop() const { return Utility::SaturatingAdd(Utility::SaturateCast<int>(y), thumbOffsetY); }

bool Scrollbar::InThumb(const Input::Point& point, int w, int h) const
{
    return Objects::RectContains(ThumbLeft(), ThumbTop(), w, h, point.x, point.y);
}

void Scrollbar::OnLeftButtonDown(Input::Point& point)
{
    if (dragging == 1 || enabled == 0) return;
    if (!InThumb(point, thumbRect.width, thumbRect.height)) return;
    dragging = 1;
    // Thumb top 40 and a press at y 52 give grabOffset 12, so the thumb keeps that point under the
    // pointer.
    grabOffset = Vertical() ? Utility::SaturatingSub(point.y, ThumbTop()) : Utility::SaturatingSub(point.x, ThumbLeft());
}

void Scrollbar::OnLeftButtonUp(Input::Point&) { dragging = 0; }

void Scrollbar::OnMouseMove(Input::Point& point)
{
    if (dragging == 1) {
        // The difference is taken in 64 bits, so it cannot overflow before being saturated back to
        // int.
        const std::int64_t along = Vertical() ? std::int64_t{point.y} - Utility::SaturateCast<int>(y)
                                              : std::int64_t{point.x} - Utility::SaturateCast<int>(x);
        // Bar y 100, pointer y 180 and grabOffset 12 give v = 68; with maximum 50 it becomes 50.
        // When minimum exceeds maximum, v ends at maximum.
        int v = Utility::SaturateCast<int>(along - grabOffset);
        if (v < minimum) v = minimum;
        if (v > maximum) v = maximum;
        int& offset = Vertical() ? thumbOffsetY : thumbOffsetX;
        const int previous = offset;
        offset = v;
        if (v != previous) FireEvent(EventValueChanged);
    }
    // The hand shows over the thumb whether or not a drag is under way, measured with the board's
    // own size.
    if (thumbBoard != nullptr && thumbBoard->vertex &&
        InThumb(point, thumbBoard->vertex->width, thumbBoard->vertex->height)) {
        SetCursorKind(CursorHand);
    }
}

void Scrollbar::Update()
{
    // The hand stays during a drag even when the pointer leaves the thumb.
    if (dragging == 1) SetCursorKind(CursorHand);
}

void Scrollbar::DrawWithParent(const Objects::Transform* parent)
{
    if (trackBoard == nullptr) return;
    const Objects::Transform world = Objects::WorldTransform(*this, parent);
    trackBoard->Draw(&world);
    if (thumbVisible == 0 || thumbBoard == nullptr) return;
    // Only the source position changes during a drag; the board's size stays thumbRect's.
    const Objects::Board& rect = dragging == 1 ? thumbDraggedRect : thumbRect;
    thumbBoard->SetSourcePosition(static_cast<float>(rect.x), static_cast<float>(rect.y));
    // The track's transform followed by the thumb's offset.
    const Objects::Transform thumb = Platform::Graphics::MatrixMultiply(
        Platform::Graphics::MatrixTranslation(static_cast<float>(thumbOffsetX), static_cast<float>(thumbOffsetY), 0.0f),
        world);
    thumbBoard->Draw(&thumb);
}

namespace {
// Registers the loader under the "scrollbar" type name during static initialisation.
const Objects::ObjectTypeRegistration<ScrollbarLoader> registration("scrollbar");
}  // namespace

Objects::Object* ScrollbarLoader::Load(Objects::ObjectLoader& loader)
{
    IO::FileLoader& r = loader.Reader();
    auto scrollbar = std::make_unique<Scrollbar>();
    // Fields are read in this order; the chain stops at the first failed read, and FinishLoad then
    // receives ok as false.
    const bool ok = r.ReadString(scrollbar->name) && r.ReadString(scrollbar->imageFile) &&
                    r.ReadInt(scrollbar->orientation) && r.ReadInt(scrollbar->minimum) &&
                    r.ReadInt(scrollbar->maximum) && Objects::ReadBoard(r, scrollbar->trackRect) &&
                    Objects::ReadBoard(r, scrollbar->thumbRect) && Objects::ReadBoard(r, scrollbar->thumbDraggedRect);
    // The dragged thumb's size is never used: only the track and the thumb are bound.
    if (ok && !(Objects::BoardSizeInRange("ScrollbarLoader: track", scrollbar->trackRect, scrollbar->name) &&
                Objects::BoardSizeInRange("ScrollbarLoader: thumb", scrollbar->thumbRect, scrollbar->name))) {
        // A board size out of range drops the whole scrollbar; the unique_ptr deletes it.
        return nullptr;
    }
    return Objects::FinishLoad(std::move(scrollbar), ok);
}

}  // namespace Controls
