#include "scenes/SceneManager.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "audio/SoundManager.h"
#include "debug/DebugManager.h"
#include "scenes/Scene.h"
#include "utility/Random.h"

namespace Scenes {

SceneManager::SceneManager() = default;

SceneManager::~SceneManager()
{
    // Shutdown normally emptied the list already; a manager deleted without it still frees its
    // scenes.
    DeleteScenes();
}

// Each manager is created at its place in this order: a manager may use those created before it.
void SceneManager::Initialize()
{
    // Blink countdowns and other small random choices draw from this.
    // (Utility::rand is the runtime's 15-bit generator that content expects.)
    Utility::srand(static_cast<unsigned>(std::time(nullptr)));
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    deviceReady = 1;

    // scene registry, command manager
    // databases (game, save, history), save manager, preferences, play data
    // archives (only when the setting "pack" is not 0)
    // Without an audio device the game runs silent.
    (new Audio::SoundManager())->Initialize();
    // texture-board manager
    // system variables, play variables

    new Debug::DebugManager();

    // read-text marks, backlog; preferences and read marks loaded
    // cursor, achievements, effects, dictionary terms, event pictures
    // start scene; input listeners; volumes

    // The first draw pass resets the device (and so applies the full-screen preference).
    deviceReady = 0;
}

void SceneManager::Update()
{
    RunPendingInitialize();
    if (current == nullptr) return;
    current->Update();
}

int SceneManager::Draw()
{
    if (current == nullptr) return 0;
    RunPendingInitialize();
    current->Render();
    return 1;
}

// Deletes in this order: scenes, then the managers from the last created back to the databases
// (see the comments for where each manager goes).
void SceneManager::Shutdown()
{
    // quick saves deleted; preferences, read marks and system variables written; backlog deleted
    // input listeners removed; dialog closed

    DeleteScenes();

    // achievements, cursor, event pictures, dictionary terms, effects, backlog, read marks,
    // play variables, system variables, commands, play data, texture boards
    delete Audio::SoundManager::GetInstance();

    delete Debug::DebugManager::GetInstance();

    // archives (when created), preferences, save manager, databases (closed, then deleted)
}

void SceneManager::AddScene(Scene* scene)
{
    if (scene == nullptr) return;
    liveScenes_.emplace_back(scene);
    pendingInitialize_.push_back(scene);
}

void SceneManager::RunPendingInitialize()
{
    // Initialize may create scenes: take the list first.
    std::vector<Scene*> pending;
    pending.swap(pendingInitialize_);
    for (Scene* scene : pending) scene->Initialize();
}

void SceneManager::DeleteScenes()
{
    // Each scene is suspended and finalised before it goes, in the order they were made.
    std::vector<std::unique_ptr<Scene>> scenes;
    scenes.swap(liveScenes_);
    pendingInitialize_.clear();
    current = nullptr;
    for (auto& scene : scenes) {
        scene->Suspend();
        scene->Finalize();
        scene.reset();
    }
}

}  // namespace Scenes
