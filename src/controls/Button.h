#pragma once

// The image button of every screen, layout, message window and dialog: four rectangles of one
// image for the normal, hover, pressed and disabled looks, an optional click sound, an optional
// enlarge-and-fade click effect, a selected flag for radio groups and an optional polygon
// region for hit testing.

#include <memory>
#include <string>

#include "controls/Control.h"
#include "objects/ObjectLoader.h"
#include "controls/PolygonRegion.h"

namespace Controls {

enum ButtonState { ButtonNormal = 0, ButtonHover = 1, ButtonClicked = 2, ButtonEffect = 3, ButtonInactive = 4 };

// The click effect that enlarges and fades a copy of the button.
inline constexpr const char* EnlargeEffect = "拡大";

class Button : public Control {
public:
    Button() = default;
    ~Button() override;

    int GetWidth() override { return normalRect.width; }
    int GetHeight() override { return normalRect.height; }
    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void DrawWithParent(const Objects::Transform* parent) override;
    void Draw() override { DrawWithParent(nullptr); }
    bool HitTest(const Input::Point& point) override;

    void OnLeftButtonDown(Input::Point& point) override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;

    void Click();
    void ClickWithEffect();

    std::unique_ptr<PolygonRegion> region;
    int enabled = 1;
    std::string imageFile;
    std::string clickSound;
    Objects::Board normalRect;
    Objects::Board hoverRect;
    Objects::Board pressedRect;
    Objects::Board disabledRect;
    int state = ButtonNormal;
    Drawing::TextureBoard* board = nullptr;
    Drawing::TextureBoard* effectBoard = nullptr;
    int selected = 0;
    int hoverOnly = 0;
    std::string clickEffect;
    std::string clickEffectOption;

private:
    bool Deaf() const;
    void PlayClickSound();
};

// Reads the "button" body of an object file.
class ButtonLoader : public Objects::IObjectLoader {
public:
    Objects::Object* Load(Objects::ObjectLoader& loader) override;
};

}  // namespace Controls
