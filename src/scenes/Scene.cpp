/*
 * Implements the base screen: its camera, layout-driven drawing and input, and the system buttons
 * every screen shares. The constructor registers the scene with the scene manager, which later
 * runs its Initialize. After a screen loads its layout, BindSystemButtons wires buttons by name to
 * the title or quit question, or to Back. The dialog's answer comes back through OnDialogResult,
 * which either replaces everything with the title scene or asks the game to quit.
 */
#include "scenes/Scene.h"

#include "controls/Button.h"
#include "drawing/DirectXGraphics.h"
#include "scenes/SceneManager.h"
#include "setting/SettingManager.h"

namespace Scenes {
namespace {

constexpr int ClickEvent = 1;
// The answer code a dialog reports for yes; any other answer, such as 1 for no, makes
// OnDialogResult do nothing.
constexpr int YesAnswer = 2;

}  // namespace

Scene::Scene()
{
    // Inside the constructor this virtual call runs Scene's own SetupCamera, never a derived one;
    // Initialize repeats it once the full object exists.
    SetupCamera();
    if (SceneManager* manager = SceneManager::GetInstance()) manager->AddScene(this);
}

Scene::~Scene() = default;

void Scene::Initialize() { SetupCamera(); }

void Scene::Finalize()
{
    layout.Finalize();
    objectManager.Release();
}

void Scene::Update() { layout.Update(); }

void Scene::BindSystemButtons()
{
    for (const auto& child : layout.children) {
        auto* button = dynamic_cast<Controls::Button*>(child.get());
        if (button == nullptr) continue;
        // Stays null for a button with any other name, and that button is then left unbound.
        void (Scene::*handler)(Controls::Control*) = nullptr;
        if (button->name == "!_title") handler = &Scene::AskReturnToTitle;
        else if (button->name == "!_quit") handler = &Scene::AskQuit;
        else if (button->name == "!_back") handler = &Scene::Back;
        if (handler == nullptr) continue;
        button->clickEffect = Controls::EnlargeEffect;
        // Bound through the virtual table: a screen's own Back is the one called.
        Controls::Bind(*button, ClickEvent, this, handler);
    }
}

void Scene::SetupCamera()
{
    const Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    // Without graphics the camera is set up at 0 by 0.
    camera.SetupScreen(graphics != nullptr ? graphics->gameWidth : 0, graphics != nullptr ? graphics->gameHeight : 0);
}

void Scene::ApplyCamera(const Drawing::Camera& view, Platform::Graphics::Device* device)
{
    if (device != nullptr) view.Apply(*device);
}

void Scene::Render()
{
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
}

void Scene::AskReturnToTitle(Controls::Control*)
{
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    if (SceneManager* manager = SceneManager::GetInstance())
        manager->OpenDialog("Title", settings != nullptr ? settings->dialog.messages.title : std::string());
}

void Scene::AskQuit(Controls::Control*)
{
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    if (SceneManager* manager = SceneManager::GetInstance())
        manager->OpenDialog("GameEnd", settings != nullptr ? settings->dialog.messages.end : std::string());
}

void Scene::Back(Controls::Control*)
{
    if (caller == nullptr) return;
    if (SceneManager* manager = SceneManager::GetInstance()) manager->ReturnToCaller(this);
}

void Scene::OnDialogResult(const std::string& dialogName, int answer)
{
    if (answer != YesAnswer) return;
    SceneManager* manager = SceneManager::GetInstance();
    if (manager == nullptr) return;
    if (dialogName == "Title") {
        manager->ClearOtherScenes();
        // This scene is only queued for deletion, so it lives until a later pass deletes it.
        manager->ReplaceScene(manager->CreateScene("TitleScene"), this);
    } else if (dialogName == "GameEnd") {
        manager->RequestQuit();
    }
}

void Scene::OnRightButtonUp(Input::Point& point)
{
    layout.OnRightButtonUp(point);
    // Only a Button named "!_back" counts; Back is virtual, so a screen's own Back runs.
    if (dynamic_cast<Controls::Button*>(layout.FindChild("!_back")) != nullptr) Back(nullptr);
}

}  // namespace Scenes
