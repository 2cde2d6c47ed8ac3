#pragma once

#include <string>

#include "drawing/Camera.h"
#include "input/Listeners.h"

namespace Controls {
class Control;
}

namespace Scenes {

// Base of every screen of the game. Constructing a scene hands it to the scene manager, which
// owns it from then on, runs its Initialize before its first update and deletes it.
// Scenes receive the frame's mouse and keyboard changes from the scene manager.
class Scene : public Input::IMouseListener, public Input::IKeyboardListener {
public:
    Scene();
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    virtual void Initialize() {}
    virtual void Finalize() {}
    // Once per frame while the scene is current.
    virtual void Update() {}
    // Once per frame while the scene is current, after the update pass.
    virtual void Render() {}
    // The scene stops being current / becomes current again.
    virtual void Suspend() {}
    virtual void Resume() {}

    // The player asked to end the game (the window's close box, a quit button): the scene asks
    // for confirmation with the "GameEnd" dialog, which comes with the scene manager's dialog.
    virtual void AskQuit(Controls::Control* sender) {}

    // The camera at the game size (the screen set-up).
    void SetupCamera();

    // The view the scene is drawn through.
    Drawing::Camera camera;

    // The scene this one was opened from; null for a scene that replaced another.
    Scene* caller = nullptr;
};

}  // namespace Scenes
