#include "scenes/SceneManager.h"

#include <algorithm>

#include "debug/DebugManager.h"
#include "drawing/Camera.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"
#include "drawing/TextureBoard.h"
#include "effects/EffectManager.h"
#include "input/InputManager.h"
#include "input/MouseDecorater.h"
#include "io/FileManager.h"
#include "objects/BoardObject.h"
#include "scenario/ScenarioScene.h"
#include "scenes/Scene.h"
#include "variable/Preference.h"
#include "windows/Dialog.h"

namespace Scenes {

SceneManager::SceneManager() = default;

SceneManager::~SceneManager()
{
    // Shutdown normally emptied the list already; a manager deleted without it still frees its
    // scenes.
    CloseDialog();
    DeleteScenes();
    if (auto* effects = Effects::EffectManager::GetInstance()) {
        effects->currentObjects = nullptr;
        effects->setStoryInputOff = nullptr;
    }
}

void SceneManager::ConnectEffects(Effects::EffectManager& effects)
{
    effects.currentObjects = [this]() -> Objects::ObjectManager* {
        return current != nullptr ? &current->objectManager : nullptr;
    };
    effects.setStoryInputOff = [this](Objects::ObjectManager* objects, int off) {
        // The story whose layers these are, current or not: a load deletes the objects of a
        // story that a load or backlog screen stands over.
        Scene* owner = objects == nullptr ? current : nullptr;
        for (const auto& scene : liveScenes_) {
            if (objects != nullptr && &scene->objectManager == objects) owner = scene.get();
        }
        auto* story = dynamic_cast<Scenario::IScenarioScene*>(owner);
        if (story == nullptr) return;
        if (Scenario::IStoryWindow* window = story->GetCurrentTextBox()) window->SetInputOff(off);
    };
}

void SceneManager::Update()
{
    Input::InputManager* input = Input::InputManager::GetInstance();
    if (input != nullptr) input->inputAvailable = 1;
    RunPendingInitialize();
    UpdateSnapshotFade();
    if (dialog != nullptr) {
        // Modal: everything else waits while the question is open.
        UpdateDialog();
    } else {
        if (current == nullptr) return;
        current->Update();
        DeletePendingScenes();
        if (Effects::EffectManager* effects = Effects::EffectManager::GetInstance()) effects->RemoveFinished();
        overlayObjects.Update();
    }
    if (Input::MouseDecorater* cursor = Input::MouseDecorater::GetInstance()) cursor->Update();
}

int SceneManager::Draw()
{
    if (current == nullptr) return 0;
    RunPendingInitialize();
    // A scene made by an initialization may have replaced the one we had.
    if (current == nullptr) return 0;
    Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    Platform::Graphics::Device* device = graphics != nullptr ? graphics->GetDevice() : nullptr;
    if (device == nullptr) return 0;
    // While the device is not ready, each pass tries to reset it instead of drawing.
    if (deviceReady != 1) {
        if (graphics->Reset() == 1) deviceReady = 1;
        return 0;
    }
    graphics->FollowWindowSize();
    using Platform::Graphics::Result;
    if (device->Clear(0xFF000000) != Result::Ok) {
        Debug::DebugManager::Log("Draw: clear failed.\n");
        deviceReady = 0;
        return 0;
    }
    if (device->TestCooperativeLevel() != Result::Ok) {
        deviceReady = 0;
        return 0;
    }
    if (device->BeginScene() != Result::Ok) {
        Debug::DebugManager::Log("Draw: begin scene failed.\n");
        deviceReady = 0;
        return 0;
    }
    Drawing::Screen* screen = graphics->screen.get();
    if (screen != nullptr) screen->BeginRender(device);
    current->SetupCamera();
    Scene::ApplyCamera(current->camera, device);
    device->SetLighting(false);
    device->SetDepthTest(false);
    device->SetCullMode(Platform::Graphics::CullMode::CounterClockwise);
    current->Render();
    overlayObjects.Draw();
    if (dialog != nullptr) dialog->Draw();
    if (screen != nullptr) {
        screen->EndRender(device);
        // Full screen: the picture goes onto the whole back buffer, in display pixels.
        if (!graphics->IsWindowed()) {
            Drawing::Camera display;
            display.SetupScreen(graphics->displayWidth, graphics->displayHeight);
            display.Apply(*device);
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
    else if (presented != Result::Ok)
        Debug::DebugManager::Log("Draw: present failed.\n");
    return 1;
}

namespace {

// While a dialog is open it takes the mouse; else the current scene does.
Input::IMouseListener* MouseTarget(Objects::Dialog* dialog, Scene* current)
{
    if (dialog != nullptr) return dialog;
    return current;
}

}  // namespace

void SceneManager::OnLeftButtonDown(Input::Point& point)
{
    if (auto* target = MouseTarget(dialog, current)) target->OnLeftButtonDown(point);
}

void SceneManager::OnLeftButtonUp(Input::Point& point)
{
    if (auto* target = MouseTarget(dialog, current)) target->OnLeftButtonUp(point);
}

void SceneManager::OnRightButtonDown(Input::Point& point)
{
    if (auto* target = MouseTarget(dialog, current)) target->OnRightButtonDown(point);
}

void SceneManager::OnRightButtonUp(Input::Point& point)
{
    if (auto* target = MouseTarget(dialog, current)) target->OnRightButtonUp(point);
}

void SceneManager::OnWheel(std::int32_t delta)
{
    if (auto* target = MouseTarget(dialog, current)) target->OnWheel(delta);
}

void SceneManager::OnMouseMove(Input::Point& point)
{
    if (auto* target = MouseTarget(dialog, current)) target->OnMouseMove(point);
}

// Keys reach the current scene even while a dialog is open: the dialog takes no keys.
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
    UpdateInputGates();
}

void SceneManager::LoadRegistry()
{
    registry.clear();
    // The first registration of a name wins.
    for (const auto& [name, factory] : RegisteredScenes()) registry.emplace(name, factory);
}

Scene* SceneManager::CreateScene(const std::string& name)
{
    const auto found = registry.find(name);
    if (found == registry.end() || !found->second) return nullptr;
    return found->second();
}

void SceneManager::PushScene(Scene* scene, Scene* caller)
{
    if (scene == nullptr) return;
    TakeSnapshot();
    scene->caller = caller;
    if (caller != nullptr) caller->Suspend();
    scene->Resume();
    current = scene;
    UpdateInputGates();
}

void SceneManager::ReplaceScene(Scene* scene, Scene* old)
{
    if (scene == nullptr) return;
    TakeSnapshot();
    scene->caller = nullptr;
    if (old != nullptr) old->Suspend();
    if (old != nullptr && old != scene) old->Leave();
    scene->Resume();
    current = scene;
    if (old != nullptr && old != scene &&
        std::find(pendingDelete_.begin(), pendingDelete_.end(), old) == pendingDelete_.end())
        pendingDelete_.push_back(old);
    UpdateInputGates();
}

void SceneManager::ReturnToCaller(Scene* scene)
{
    if (scene == nullptr || scene->caller == nullptr) return;
    TakeSnapshot();
    Scene* caller = scene->caller;
    scene->Suspend();
    scene->Leave();
    caller->Resume();
    current = caller;
    if (std::find(pendingDelete_.begin(), pendingDelete_.end(), scene) == pendingDelete_.end())
        pendingDelete_.push_back(scene);
    UpdateInputGates();
}

void SceneManager::ReturnToCallerOrTitle(Scene* scene)
{
    if (scene == nullptr) return;
    if (scene->caller != nullptr) ReturnToCaller(scene);
    else ReplaceScene(CreateScene("TitleScene"), scene);
}

void SceneManager::DiscardScene(Scene* scene)
{
    if (scene == nullptr || scene == current) return;
    if (std::find(pendingDelete_.begin(), pendingDelete_.end(), scene) == pendingDelete_.end())
        pendingDelete_.push_back(scene);
}

void SceneManager::DiscardOtherScenes()
{
    for (const auto& scene : liveScenes_) {
        Scene* live = scene.get();
        if (live == current) continue;
        if (std::find(pendingDelete_.begin(), pendingDelete_.end(), live) == pendingDelete_.end())
            pendingDelete_.push_back(live);
    }
}

void SceneManager::ClearOtherScenes()
{
    DiscardOtherScenes();
    DeletePendingScenes();
}

void SceneManager::DeletePendingScenes()
{
    // A finalization may queue more scenes: run until the queue stays empty.
    while (!pendingDelete_.empty()) {
        std::vector<Scene*> queue;
        queue.swap(pendingDelete_);
        for (Scene* scene : queue) {
            const auto live = std::find_if(liveScenes_.begin(), liveScenes_.end(),
                                           [scene](const auto& owned) { return owned.get() == scene; });
            // Queued twice, or already gone: deleted once only.
            if (live == liveScenes_.end()) continue;
            // Out of the list before its Finalize, which may make scenes (the list grows and
            // moves) or delete others (a nested pass then never finds this one).
            std::unique_ptr<Scene> owned = std::move(*live);
            liveScenes_.erase(live);
            pendingInitialize_.erase(std::remove(pendingInitialize_.begin(), pendingInitialize_.end(), scene),
                                     pendingInitialize_.end());
            owned->Finalize();
            // A scene that called the deleted one no longer has it to go back to.
            for (const auto& other : liveScenes_) {
                if (other->caller == scene) other->caller = nullptr;
            }
            if (current == scene) current = nullptr;
            owned.reset();
        }
    }
    UpdateInputGates();
}

void SceneManager::RunPendingInitialize()
{
    // One at a time from the list itself: an Initialize may make scenes (they join the end) or
    // delete scenes still waiting (they leave the list).
    while (!pendingInitialize_.empty()) {
        Scene* scene = pendingInitialize_.front();
        pendingInitialize_.erase(pendingInitialize_.begin());
        scene->Initialize();
    }
}

void SceneManager::TakeSnapshot()
{
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    if (preference == nullptr || preference->screenfade == 0) return;
    Drawing::TextureBoardManager* boards = Drawing::TextureBoardManager::GetInstance();
    if (boards == nullptr) return;
    Drawing::TextureBoard* capture = boards->CreateScreenCaptureBoard(0);
    if (capture == nullptr) return;
    // A change during a fade: the capture shows that fade as it was drawn, so the older picture
    // goes. Kept, it would show a stale screen again once the new one faded, and changes faster
    // than the fades would pile a screen-sized picture up each.
    while (Objects::Object* older = overlayObjects.FindObject(SnapshotLayer, SnapshotName)) {
        overlayObjects.RemoveObject(older, SnapshotLayer);
        older->Finalize();
        delete older;
    }
    auto* picture = new Objects::BoardObject();
    picture->board = capture;
    picture->name = SnapshotName;
    picture->alpha = 255;
    picture->source = Objects::Board(0, 0, capture->vertex != nullptr ? capture->vertex->width : 0,
                                     capture->vertex != nullptr ? capture->vertex->height : 0);
    overlayObjects.AddObject(picture, SnapshotLayer);
}

void SceneManager::UpdateSnapshotFade()
{
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    if (preference == nullptr || preference->screenfade == 0) return;
    auto* picture = dynamic_cast<Objects::BoardObject*>(overlayObjects.FindObject(SnapshotLayer, SnapshotName));
    if (picture == nullptr) return;
    // Clicks during the fade are not acted on.
    if (Input::InputManager* input = Input::InputManager::GetInstance()) input->inputAvailable = 0;
    picture->alpha = picture->alpha > 16 ? picture->alpha - 16 : 0;
    if (picture->alpha == 0) {
        overlayObjects.RemoveObject(picture, SnapshotLayer);
        picture->Finalize();
        delete picture;
    }
}

void SceneManager::OpenDialog(const std::string& dialogName, const std::string& message) { OpenModal(dialogName, message, false); }

void SceneManager::OpenNotice(const std::string& dialogName, const std::string& message) { OpenModal(dialogName, message, true); }

void SceneManager::OpenModal(const std::string& dialogName, const std::string& message, bool notice)
{
    if (dialog != nullptr) {
        dialog->answer = 0;
        CloseDialog();
    }
    std::string text = message;
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 4))
        text.replace(at, 2, "<br>");
    dialog = new Objects::Dialog();
    if (notice) {
        dialog->ShowNotice(dialogName, text);
    } else {
        dialog->Show(dialogName, text);
    }
    UpdateInputGates();
}

void SceneManager::TellSaveFailed(bool slotMayBeLost)
{
    // The game's own words (the settings hold questions only), and nothing to choose.
    const char* message = slotMayBeLost ? SaveFailedSlotMayBeLostMessage : SaveFailedUnchangedMessage;
    if (!IO::FileManager::UserDataReadOnlyOfRun().empty()) message = SaveFailedNothingKeptMessage;
    OpenNotice(SaveFailedDialog, message);
}

void SceneManager::CloseDialog()
{
    if (dialog == nullptr) return;
    Objects::Dialog* closing = dialog;
    dialog = nullptr;
    closing->Finalize();
    delete closing;
    UpdateInputGates();
}

void SceneManager::UpdateDialog()
{
    dialog->Update();
    if (dialog->answer == 0) return;
    const std::string name = dialog->dialogName;
    const int answer = dialog->answer;
    if (current != nullptr) current->OnDialogResult(name, answer);
    // A handler that opened another question under another name keeps it open.
    if (dialog != nullptr && dialog->dialogName == name) CloseDialog();
}

void SceneManager::RequestQuit()
{
    if (onQuit) onQuit();
}

void SceneManager::UpdateInputGates()
{
    for (const auto& scene : liveScenes_)
        scene->objectManager.inputEnabled = (scene.get() == current && dialog == nullptr) ? 1 : 0;
}

void SceneManager::DeleteScenes()
{
    // Each scene is suspended and finalised before it goes, in the order they were made.
    std::vector<std::unique_ptr<Scene>> scenes;
    scenes.swap(liveScenes_);
    pendingInitialize_.clear();
    pendingDelete_.clear();
    current = nullptr;
    for (auto& scene : scenes) {
        scene->Suspend();
        scene->Finalize();
        scene.reset();
    }
}

}  // namespace Scenes
