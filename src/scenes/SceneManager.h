#pragma once

#include <memory>
#include <vector>

#include "utility/Singleton.h"

namespace Scenes {

class Scene;

// The top of the game's logic: created by the view, it creates every other manager of the
// engine in Initialize and deletes them in Shutdown, owns the scenes, and runs one update and
// one draw pass per frame.
class SceneManager : public Utility::Singleton<SceneManager> {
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
