#include "scenes/SceneManager.h"

#include "drawing/Camera.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"
#include "drawing/TextureBoard.h"
#include "input/InputManager.h"
#include "input/MouseDecorater.h"
#include "scenes/Scene.h"

namespace Scenes {

SceneManager::SceneManager() = default;

SceneManager::~SceneManager()
{
    // Shutdown normally emptied the list already; a manager deleted without it still frees its
    // scenes.
    DeleteScenes();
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
