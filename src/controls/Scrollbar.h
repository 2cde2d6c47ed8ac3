#pragma once

// A draggable thumb on a track along one axis. It keeps the thumb's pixel offset within a range
// and raises event 6 whenever a drag moves it; the owner reads the offset.

#include <string>

#include "controls/Control.h"
#include "objects/ObjectLoader.h"

namespace Controls {

class Scrollbar : public Control {
public:
    Scrollbar() = default;
    ~Scrollbar() override { Finalize(); }

    int GetWidth() override { return trackRect.width; }
    int GetHeight() override { return trackRect.height; }
    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void DrawWithParent(const Objects::Transform* parent) override;
    void Draw() override { DrawWithParent(nullptr); }

    void OnLeftButtonDown(Input::Point& point) override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;

    bool Vertical() const { return orientation == 1; }

    std::string imageFile;
    int orientation = 0;
    int minimum = 0;
    int maximum = 0;
    int grabOffset = 0;
    Objects::Board trackRect;
    Objects::Board thumbRect;
    Objects::Board thumbDraggedRect;
    int thumbOffsetX = 0;
    int thumbOffsetY = 0;
    int dragging = 0;
    Drawing::TextureBoard* trackBoard = nullptr;
    Drawing::TextureBoard* thumbBoard = nullptr;
    int thumbVisible = 1;
    // 0: the thumb cannot be dragged (a list that fits has nothing to scroll).
    int enabled = 1;

private:
    // The thumb's rectangle on screen (no anchor offsets), of the given size.
    // The thumb's top-left corner on screen, held within int's range.
    int ThumbLeft() const;
    int ThumbTop() const;
    bool InThumb(const Input::Point& point, int w, int h) const;
};

// Reads the "scrollbar" body of an object file.
class ScrollbarLoader : public Objects::IObjectLoader {
public:
    Objects::Object* Load(Objects::ObjectLoader& loader) override;
};

}  // namespace Controls
