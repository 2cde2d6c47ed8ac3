/*
 * Runs the name entry screen. Initialize loads the "Nameentry" layout, wires its OK, reset and
 * entry buttons, and sets the text edit over the layout's placeholder. After that, Update, the
 * mouse handler, Render and Finalize each pass through the layout first and then the edit. The
 * entry button hands the typed name to StartNewStory; an empty name only makes the edit active
 * again.
 */
#include "scenes/NameEntryScene.h"

#include "controls/Button.h"
#include "drawing/DirectXGraphics.h"
#include "input/InputManager.h"
#include "platform/window/Window.h"
#include "scenes/SceneRegistry.h"
#include "scenes/TitleScene.h"

namespace Scenes {
namespace {

constexpr int ClickEvent = 1;

}  // namespace

void NameEntryScene::Initialize()
{
    SetupCamera();
    layout.Load("Nameentry");
    layout.visible = 1;
    layout.alpha = 255;
    for (const auto& child : layout.children) {
        auto* button = dynamic_cast<Controls::Button*>(child.get());
        if (button == nullptr) continue;
        // Layout children that are buttons but not one of the three named ones get no handler and
        // no click effect; the loop moves on at the null check below.
        void (NameEntryScene::*handler)(Controls::Control*) = nullptr;
        if (button->name == "nameentry_ok") handler = &NameEntryScene::OnOk;
        else if (button->name == "nameentry_reset") handler = &NameEntryScene::OnReset;
        else if (button->name == "nameentry_entry") handler = &NameEntryScene::OnEntry;
        if (handler == nullptr) continue;
        button->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*button, ClickEvent, this, handler);
    }
    BindSystemButtons();
    // The edit takes the placeholder's position, and the placeholder itself is made invisible, so
    // only the live edit is drawn there.
    if (Objects::Object* place = layout.FindChild("nameentry_text")) {
        nameEdit.Initialize();
        nameEdit.x = place->x;
        nameEdit.y = place->y;
        place->alpha = 0;
        place->visible = 0;
    }
}

void NameEntryScene::OnOk(Controls::Control*) { nameEdit.active = 0; }

void NameEntryScene::OnReset(Controls::Control*)
{
    nameEdit.entryText.Clear();
    nameEdit.active = 1;
}

void NameEntryScene::OnEntry(Controls::Control*)
{
    const std::string name = nameEdit.entryText.text;
    // An empty name starts nothing: the edit is made active again so the player goes on typing.
    if (name.empty()) {
        nameEdit.active = 1;
        return;
    }
    StartNewStory(this, name);
}

void NameEntryScene::Update()
{
    layout.Update();
    nameEdit.Update();
    PlaceCandidateList();
}

void NameEntryScene::PlaceCandidateList()
{
    // The entry shows the composition itself; the input method's candidate list cannot be hidden
    // on this desktop, so it goes beside the field rather than wherever the system puts it.
    if (nameEdit.frameBoard == nullptr) return;
    // Runs on every update, so the input method is told the field's place each frame.
    Input::InputManager* input = Input::InputManager::GetInstance();
    if (input == nullptr) return;
    const int left = static_cast<int>(nameEdit.x);
    const int top = static_cast<int>(nameEdit.y);
    // Both corners of the field are converted from game to client coordinates, and the rectangle
    // is passed as the top-left corner plus a size, which is the difference of the two converted
    // corners.
    const Input::Point from = input->GameToClient({left, top});
    const Input::Point to = input->GameToClient({left + nameEdit.width, top + nameEdit.height});
    Platform::MainWindow::SetTextInputRect({from.x, from.y, to.x - from.x, to.y - from.y});
}

void NameEntryScene::OnLeftButtonDown(Input::Point& point)
{
    layout.OnLeftButtonDown(point);
    nameEdit.OnLeftButtonDown(point);
}

void NameEntryScene::Render()
{
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
    nameEdit.Draw();
}

void NameEntryScene::Finalize()
{
    Scene::Finalize();
    nameEdit.Finalize();
}

ZANDREL_REGISTER_SCENE(NameEntryScene);

}  // namespace Scenes
