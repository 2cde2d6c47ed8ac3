#include "scenes/SceneManager.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "audio/SoundManager.h"
#include "debug/DebugManager.h"
#include "drawing/Camera.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"
#include "drawing/TextureBoard.h"
#include "gamedata/AchievementManager.h"
#include "gamedata/EventGraphicManager.h"
#include "gamedata/TipsManager.h"
#include "io/DataBaseManager.h"
#include "input/InputManager.h"
#include "input/MouseDecorater.h"
#include "io/FileManager.h"
#include "io/PackedFileManager.h"
#include "scenes/Scene.h"
#include "setting/SettingManager.h"
#include "utility/Random.h"
#include "variable/DebugWatches.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "variable/SystemVariableManager.h"
#include "variable/VariableManager.h"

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

    // The first run is the one on which the per-user save database does not exist yet.
    auto* databases = new IO::DataBaseManager();
    const bool firstRun = !databases->SaveDbExists();
    databases->OpenGameDb();
    databases->OpenSaveDb();
    databases->OpenHistoryDb();
    SQLite::Connection& gameDb = databases->GetGameDb();
    SQLite::Connection& saveDb = databases->GetSaveDb();

    // save manager
    auto* preference = new Variable::Preference();
    (new Variable::PlayData())->Clear();

    // archives (only when the setting "pack" is not 0)
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    const IO::FileManager* files = IO::FileManager::GetInstance();
    if (settings != nullptr && settings->system.pack != 0 && files != nullptr) {
        auto* archives = new IO::PackedFileManager();
        archives->Load(files->GetPath(IO::FileManager::Resource));
    }
    // Without an audio device the game runs silent.
    (new Audio::SoundManager())->Initialize();
    new Drawing::TextureBoardManager();

    auto* systemVariables = new Variable::SystemVariableManager();
    // Without a save database the run still gets the start set, though nothing of it is kept.
    if (firstRun || !saveDb.IsOpen()) systemVariables->Initialize(gameDb);
    if (firstRun) {
        systemVariables->Serialize(saveDb);
        databases->CommitSaveDb();
    }
    if (saveDb.IsOpen()) systemVariables->Deserialize(saveDb);
    (new Variable::VariableManager())->Initialize(gameDb);

    (new Debug::DebugManager())
        ->Open(settings != nullptr ? settings->system.debugWindow : 0, Variable::SystemVariableWatch(),
               Variable::PlayVariableWatch());

    // read-text marks, backlog
    preference->Deserialize(saveDb);
    preference->DeserializeCharacterVoices(saveDb);
    // read marks loaded
    (new Input::MouseDecorater())->Load();

    new GameData::AchievementManager(&gameDb);
    // effects
    (new GameData::TipsManager())->Load(gameDb);
    new GameData::EventGraphicManager();

    // start scene
    if (Input::InputManager* input = Input::InputManager::GetInstance()) {
        input->AddMouseListener(this);
        input->AddKeyboardListener(this);
    }
    preference->ApplyVolumes();

    // The parameter setters of the device mark it for a reset on the next draw pass.
    if (Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance())
        graphics->onDeviceNotReady = [this] { deviceReady = 0; };
    // The first draw pass resets the device (and so applies the full-screen preference).
    deviceReady = 0;
}

void SceneManager::Update()
{
    if (Input::InputManager* input = Input::InputManager::GetInstance()) input->inputAvailable = 1;
    RunPendingInitialize();
    if (current != nullptr) current->Update();
    if (Input::MouseDecorater* cursor = Input::MouseDecorater::GetInstance()) cursor->Update();
}

int SceneManager::Draw()
{
    RunPendingInitialize();
    Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    Platform::Graphics::Device* device = graphics != nullptr ? graphics->GetDevice() : nullptr;
    if (device == nullptr) {
        // Nothing to draw on (tools and tests without graphics): the scene still renders.
        if (current == nullptr) return 0;
        current->Render();
        return 1;
    }
    // While the device is not ready, each pass tries to reset it instead of drawing.
    if (deviceReady != 1) {
        if (graphics->Reset() == 1) deviceReady = 1;
        return 0;
    }
    using Platform::Graphics::Result;
    if (device->Clear(0xFF000000) != Result::Ok || device->TestCooperativeLevel() != Result::Ok ||
        device->BeginScene() != Result::Ok) {
        deviceReady = 0;
        return 0;
    }
    Drawing::Screen* screen = graphics->screen.get();
    if (screen != nullptr) screen->BeginRender(device);
    Drawing::Camera camera;
    if (current != nullptr) camera = current->camera;
    else camera.SetupScreen(graphics->gameWidth, graphics->gameHeight);
    camera.Apply(*device);
    device->SetLighting(false);
    device->SetDepthTest(false);
    device->SetCullMode(Platform::Graphics::CullMode::CounterClockwise);
    if (current != nullptr) current->Render();
    // overlay objects, dialog
    if (screen != nullptr) {
        screen->EndRender(device);
        // Full screen: the picture goes onto the whole back buffer, in display pixels.
        if (!graphics->IsWindowed()) {
            camera.SetupScreen(graphics->displayWidth, graphics->displayHeight);
            camera.Apply(*device);
        }
        screen->Draw(device);
    }
    // The cursor last, in back-buffer pixels and outside every screen capture.
    if (Input::MouseDecorater* cursor = Input::MouseDecorater::GetInstance()) {
        if (cursor->currentImage != nullptr) cursor->currentImage->Draw();
    }
    device->EndScene();
    const Result presented = device->Present();
    if (presented == Result::DeviceLost || presented == Result::DriverInternalError || presented == Result::InvalidCall)
        deviceReady = 0;
    return 1;
}

// Deletes in this order: scenes, then the managers from the last created back to the databases
// (see the comments for where each manager goes).
void SceneManager::Shutdown()
{
    IO::DataBaseManager* databases = IO::DataBaseManager::GetInstance();
    Variable::Preference* preference = Variable::Preference::GetInstance();
    // quick saves deleted
    if (databases != nullptr) {
        SQLite::Connection& saveDb = databases->GetSaveDb();
        if (preference != nullptr) {
            preference->lastquicksaveid = 0;
            preference->Serialize(saveDb);
            preference->SerializeCharacterVoices(saveDb);
        }
        // read marks written
        if (auto* systemVariables = Variable::SystemVariableManager::GetInstance()) systemVariables->Serialize(saveDb);
    }
    // backlog deleted
    if (Input::InputManager* input = Input::InputManager::GetInstance()) {
        input->RemoveMouseListener(this);
        input->RemoveKeyboardListener(this);
    }
    // dialog closed

    DeleteScenes();

    delete GameData::AchievementManager::GetInstance();
    delete Input::MouseDecorater::GetInstance();
    delete GameData::EventGraphicManager::GetInstance();
    delete GameData::TipsManager::GetInstance();
    // effects, backlog, read marks
    delete Variable::VariableManager::GetInstance();
    delete Variable::SystemVariableManager::GetInstance();
    // commands
    delete Variable::PlayData::GetInstance();
    delete Drawing::TextureBoardManager::GetInstance();
    delete Audio::SoundManager::GetInstance();
    if (Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance())
        graphics->onDeviceNotReady = nullptr;

    if (auto* debug = Debug::DebugManager::GetInstance()) {
        debug->CloseWindow();
        delete debug;
    }

    // archives (when created)
    delete IO::PackedFileManager::GetInstance();
    delete preference;
    // save manager
    if (databases != nullptr) {
        databases->Close();
        delete databases;
    }
}

void SceneManager::OnLeftButtonDown(Input::Point& point)
{
    if (current != nullptr) current->OnLeftButtonDown(point);
}

void SceneManager::OnLeftButtonUp(Input::Point& point)
{
    if (current != nullptr) current->OnLeftButtonUp(point);
}

void SceneManager::OnRightButtonDown(Input::Point& point)
{
    if (current != nullptr) current->OnRightButtonDown(point);
}

void SceneManager::OnRightButtonUp(Input::Point& point)
{
    if (current != nullptr) current->OnRightButtonUp(point);
}

void SceneManager::OnWheel(std::int32_t delta)
{
    if (current != nullptr) current->OnWheel(delta);
}

void SceneManager::OnMouseMove(Input::Point& point)
{
    if (current != nullptr) current->OnMouseMove(point);
}

void SceneManager::OnKeyDown(int keyCode)
{
    if (current != nullptr) current->OnKeyDown(keyCode);
}

void SceneManager::OnKeyUp(int keyCode)
{
    if (current != nullptr) current->OnKeyUp(keyCode);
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
