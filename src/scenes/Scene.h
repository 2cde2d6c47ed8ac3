#pragma once

#include <string>

#include "drawing/Camera.h"
#include "input/Listeners.h"
#include "objects/LayoutObject.h"
#include "objects/Object.h"
#include "objects/ObjectManager.h"

namespace Controls {
class Control;
}

namespace Scenes {

// Base of every screen of the game. Constructing a scene hands it to the scene manager, which
// owns it from then on: it resumes the scene when it becomes current, runs its Initialize before
// its first update or draw, routes input to it while it is current and finalizes and deletes it.
// A screen loads its layout in Initialize and calls BindSystemButtons after that.
class Scene : public Objects::Object, public Input::IKeyboardListener, public Input::IMouseListener {
public:
    Scene();
    ~Scene() override;

    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    // Base: the camera at the game size.
    void Initialize() override;
    // Base: the layout's children go, then every object of the scene (and the scene's objects
    // stop listening to input). Safe to run twice.
    void Finalize() override;
    // Once per frame while the scene is current and no dialog is open. Base: the layout.
    void Update() override;
    void DrawWithParent(const Objects::Transform*) override {}
    // A scene is drawn through Render, never as an object.
    void Draw() override {}

    // "!_title", "!_quit" and "!_back" of the layout ask to go to the title, ask to quit, go back.
    virtual void BindSystemButtons();
    // The camera's viewport and projection at the game size.
    virtual void SetupCamera();
    // Viewport, projection and view of `view` on the device; nothing without a device.
    static void ApplyCamera(const Drawing::Camera& view, Platform::Graphics::Device* device);
    // Once per frame while current. Base: the camera, then the layout.
    virtual void Render();
    // The scene stops being current / becomes current (a new scene: before its Initialize).
    virtual void Suspend() {}
    virtual void Resume() {}
    // The scene is left for good (replaced, or returned from): called after its Suspend and
    // before the scene that follows resumes, so what it still has running stops before the next
    // one starts its own.
    virtual void Leave() {}

    virtual void AskReturnToTitle(Controls::Control* sender);
    // Also what closing the window asks while closing is not yet allowed.
    virtual void AskQuit(Controls::Control* sender);
    // Back to the scene this one was opened from; nothing without one.
    virtual void Back(Controls::Control* sender);
    // The modal dialog was answered: 2 yes, 1 no. Base: "Title" and "GameEnd".
    virtual void OnDialogResult(const std::string& dialogName, int answer);

    // The story screen starts its scenario from the first line of `scriptFile`; other screens
    // have none and report false.
    virtual bool StartScenario(const std::string& scriptFile) { return false; }

    void OnKeyDown(int keyCode) override { layout.OnKeyDown(keyCode); }
    void OnKeyUp(int keyCode) override { layout.OnKeyUp(keyCode); }
    void OnLeftButtonDown(Input::Point& point) override { layout.OnLeftButtonDown(point); }
    void OnLeftButtonUp(Input::Point& point) override { layout.OnLeftButtonUp(point); }
    void OnRightButtonDown(Input::Point& point) override { layout.OnRightButtonDown(point); }
    // Forwarded, then back when the layout has a "!_back" button.
    void OnRightButtonUp(Input::Point& point) override;
    void OnWheel(std::int32_t delta) override { layout.OnWheel(delta); }
    void OnMouseMove(Input::Point& point) override { layout.OnMouseMove(point); }

    // The scene this one was opened from; null for a scene that replaced another.
    Scene* caller = nullptr;
    // The scene's display objects; its controls take presses only while the scene is current
    // and no dialog is open.
    Objects::ObjectManager objectManager;
    // The view the scene is drawn through.
    Drawing::Camera camera;
    // The screen's pictures and buttons, empty until the screen loads it.
    Objects::LayoutObject layout;
};

}  // namespace Scenes
