/*
 * Two screens of the extras menu. SpecialMenuScene maps its buttons by name to registered scene
 * names and pushes the chosen scene over itself; two of those buttons stay disabled until at least
 * one ending flag has a positive system variable. SpecialInformationScene reads a link target for
 * each of its buttons from the settings, hands web addresses to the desktop and only logs any
 * other target. Both register under their class names so the scene manager can create them.
 */
#include "scenes/SpecialMenuScenes.h"

#include "controls/Button.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "platform/system/LinkOpener.h"
#include "scenes/ExtrasSupport.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"
#include "setting/SettingManager.h"
#include "variable/SystemVariableManager.h"

namespace Scenes {

// Read by AnyEndingReached: a positive value in any one of these eighteen variables enables
// LockedButtons.
const std::array<const char*, 18> SpecialMenuScene::EndingFlags = {
    "HXRCindrelBAD", "HXRCindrelED", "HXRPalveshBAD", "HXRPalveshED", "HXRMorvekBAD", "HXRMorvekED",
    "HXRUlbrinBAD",  "HXRUlbrinED",  "HXRVarnothBAD", "HXRVarnothED", "HXRTesquilBAD", "HXRTesquilED",
    "HXRZelmaunBAD", "HXRZelmaunED", "HXRQorvikBAD",  "HXRQorvikED",  "HXR猫BAD",      "HXR猫ED"};

// Set to enabled = 0 while no ending flag is positive; the menu's other buttons are not locked by
// this check.
const std::array<const char*, 2> SpecialMenuScene::LockedButtons = {"sp_menu_voice", "sp_menu_grooming"};

void SpecialMenuScene::Initialize()
{
    SetupCamera();
    layout.Load("SP_Menu");
    layout.visible = 1;
    layout.alpha = 255;
    BindSystemButtons();
    // Rebuilt on each Initialize. A layout button is bound only if its name is a key here, and the
    // value is the registry name passed to CreateScene.
    menuTargets = {{"sp_menu_graphic", "SpecialGraphicScene"},   {"sp_menu_sound", "SpecialSoundScene"},
                   {"sp_menu_voice", "SpecialVoiceScene"},       {"sp_menu_words", "WordScene"},
                   {"sp_menu_memory", "SpecialSubScenarioScene"}, {"sp_menu_grooming", "SpecialGroomingScene"},
                   {"sp_menu_info", "SpecialInformationScene"}};
    for (const auto& child : layout.children) {
        auto* button = dynamic_cast<Controls::Button*>(child.get());
        if (button == nullptr || menuTargets.count(button->name) == 0) continue;
        button->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*button, Controls::EventClick, this, &SpecialMenuScene::OnMenuClicked);
    }
    // Locked buttons are still bound to the click handler; only their enabled flag keeps them from
    // being clicked.
    if (!AnyEndingReached()) {
        for (const char* locked : LockedButtons) {
            if (Controls::Button* button = FindButton(layout, locked)) button->enabled = 0;
        }
    }
}

bool SpecialMenuScene::AnyEndingReached()
{
    for (const char* flag : EndingFlags) {
        if (SystemVariableValue(flag) > 0) return true;
    }
    return false;
}

void SpecialMenuScene::OnMenuClicked(Controls::Control* sender)
{
    if (sender == nullptr) return;
    const auto target = menuTargets.find(sender->name);
    SceneManager* manager = SceneManager::GetInstance();
    // An unregistered target makes CreateScene return null, and PushScene then does nothing.
    if (target == menuTargets.end() || manager == nullptr) return;
    // The menu stays alive underneath and is current again when the screen goes back.
    manager->PushScene(manager->CreateScene(target->second), this);
}

void SpecialMenuScene::Back(Controls::Control* sender)
{
    // A caller is present when this menu was pushed from another screen, so the base class goes
    // back to it.
    if (caller != nullptr) {
        Scene::Back(sender);
        return;
    }
    // Made by a replace (no screen to go back to): a new title takes over.
    if (SceneManager* manager = SceneManager::GetInstance())
        manager->ReplaceScene(manager->CreateScene("TitleScene"), this);
}

void SpecialMenuScene::Render()
{
    // The camera is applied to the device first; the scene's own objects are then drawn over the
    // layout.
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
    objectManager.Draw();
}

ZANDREL_REGISTER_SCENE(SpecialMenuScene);

// Information ----------------------------------------------------------------------------------

const std::array<const char*, 5> SpecialInformationScene::LinkButtons = {
    "sp_information_HXR", "sp_information_Merovan", "sp_information_Sablecrest", "sp_information_Quennet",
    "sp_information_Brindlow"};

void SpecialInformationScene::Initialize()
{
    SetupCamera();
    layout.Load("SP_Information");
    layout.visible = 1;
    layout.alpha = 255;
    BindSystemButtons();
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    // Every name in LinkButtons gets an entry, an empty one when there are no settings. The map
    // then decides which layout buttons are bound.
    linkTargets.clear();
    for (const char* button : LinkButtons)
        linkTargets[button] = settings != nullptr ? settings->special.LinkTarget(button) : std::string();
    for (const auto& child : layout.children) {
        auto* button = dynamic_cast<Controls::Button*>(child.get());
        if (button == nullptr || linkTargets.count(button->name) == 0) continue;
        button->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*button, Controls::EventClick, this, &SpecialInformationScene::OnLinkClicked);
    }
}

void SpecialInformationScene::OnLinkClicked(Controls::Control* sender)
{
    if (sender == nullptr) return;
    const auto target = linkTargets.find(sender->name);
    if (target == linkTargets.end()) return;
    // Only a web address goes to the desktop; the screen stays either way.
    if (!Platform::IsOpenableLink(target->second)) {
        Debug::DebugManager::Log("link of " + sender->name + " is not an http or https address; not opened: \"" +
                                 target->second + "\"\n");
        return;
    }
    // OpenLink fills `why` when it fails, and the failure is only logged.
    std::string why;
    if (!Platform::OpenLink(target->second, &why))
        Debug::DebugManager::Log("link of " + sender->name + " could not be handed to xdg-open: " + why + "\n");
}

// Draws in the same order as the menu: camera, then layout, then the scene's objects.
void SpecialInformationScene::Render()
{
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
    objectManager.Draw();
}

// Registered as "SpecialInformationScene", the name the menu's sp_menu_info button maps to.
ZANDREL_REGISTER_SCENE(SpecialInformationScene);

}  // namespace Scenes
