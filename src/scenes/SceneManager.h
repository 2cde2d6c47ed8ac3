#pragma once

#include <memory>
#include <vector>

#include "input/Listeners.h"
#include "utility/Singleton.h"

namespace Scenes {

class Scene;

// The top of the game's logic: created by the view, it creates every other manager of the
// engine in Initialize and deletes them in Shutdown, owns the scenes, and runs one update and
// one draw pass per frame.
class SceneManager : public Utility::Singleton<SceneManager>,
                     public Input::IMouseListener,
                     public Input::IKeyboardListener {
public:
    SceneManager();
    ~SceneManager() override;

    // The rest of the engine start-up, once, after the files, settings, device and input exist.
    void Initialize();
    // One frame.
    void Update();
    int Draw();
    // Writes what must survive, deletes every scene and every manager Initialize created.
    void Shutdown();

    // Mouse events go to the current scene (the dialog takes them first once it exists),
    // keyboard events to the current scene.
    void OnLeftButtonDown(Input::Point& point) override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnRightButtonDown(Input::Point& point) override;
    void OnRightButtonUp(Input::Point& point) override;
    void OnWheel(std::int32_t delta) override;
    void OnMouseMove(Input::Point& point) override;
    void OnKeyDown(int keyCode) override;
    void OnKeyUp(int keyCode) override;

    // Called by the scene's constructor: the manager owns the scene from here on and initialises
    // it at the start of the next update or draw pass.
    void AddScene(Scene* scene);

    // The scene that receives input and is drawn; null when there is none.
    Scene* current = nullptr;
    // 1 while the device may be drawn on; 0 makes the next draw pass reset the device.
    int deviceReady = 1;

private:
    void RunPendingInitialize();
    void DeleteScenes();

    std::vector<std::unique_ptr<Scene>> liveScenes_;
    std::vector<Scene*> pendingInitialize_;
};

}  // namespace Scenes
