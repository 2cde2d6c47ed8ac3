#pragma once

// A small picture a script places on a layer: it fades in and out, plays frame animations cut
// from its image, flies in a straight line across the screen again and again, and raises event 1
// on a press while the script gave it a jump target.

#include <string>
#include <string_view>

#include "controls/Control.h"
#include "objects/ObjectLoader.h"
#include "objects/Animation.h"

namespace Controls {

enum AccessoryFadeMode { AccessoryNoFade = 0, AccessoryFadingIn = 1, AccessoryFadingOutDelete = 2 };

class Accessory : public Control {
public:
    Accessory() = default;
    ~Accessory() override { Finalize(); }

    int GetWidth() override { return rect.width; }
    int GetHeight() override { return rect.height; }
    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void DrawWithParent(const Objects::Transform* parent) override;
    void Draw() override { DrawWithParent(nullptr); }
    void RestartAnimations() override;
    bool Leaving() const override { return fadeMode == AccessoryFadingOutDelete; }

    void OnLeftButtonDown(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;

    // Entry and exit of the endless flight from the start position and the movement, on the
    // game screen widened by the accessory's size.
    void ComputeFlightPath();
    Objects::Animation* GetAnimation(int index) const;
    Objects::Animation* FindAnimation(std::string_view animationName) const;

    bool Clickable(const Input::Point& point) const;

    int fadeMode = AccessoryNoFade;
    int fadeStep = 0;
    std::string imageFile;
    Objects::Board rect;
    Objects::AnimationList animations;
    Drawing::TextureBoard* board = nullptr;
    float startX = 0.0f;
    float startY = 0.0f;
    std::string jumpFile;
    std::string jumpBlock;
    float entryX = 0.0f;
    float entryY = 0.0f;
    float exitX = 0.0f;
    float exitY = 0.0f;
};

// The game size the flight runs over; (1024, 576) without a device.
void GameSize(int& width, int& height);

// Reads the "accessory" body of an object file.
class AccessoryLoader : public Objects::IObjectLoader {
public:
    Objects::Object* Load(Objects::ObjectLoader& loader) override;
};

}  // namespace Controls
