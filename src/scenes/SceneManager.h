#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "input/Listeners.h"
#include "objects/ObjectManager.h"
#include "scenes/SceneRegistry.h"
#include "utility/Singleton.h"

namespace Objects {
class Dialog;
}

namespace Effects {
class EffectManager;
}

namespace Scenes {

class Scene;

// The top of the game's logic: created by the view, it creates every other manager of the
// engine in Initialize and deletes them in Shutdown, owns the scenes and the one modal dialog,
// carries out scene changes (with the cross-fade) and runs one update and one draw pass per frame.
//
// Scene changes take effect on `current` at once; a scene that is left or replaced is deleted at
// the end of the update pass (so the code that asked for the change may go on using it), and a
// new scene is resumed before it is initialized at the start of the next update or draw pass.
class SceneManager : public Utility::Singleton<SceneManager>,
                     public Input::IMouseListener,
                     public Input::IKeyboardListener {
public:
    SceneManager();
    ~SceneManager() override;

    // The rest of the engine start-up, once, after the files, settings, device and input exist.
    void Initialize();
    // Told at a start that may write nothing in the per-user folder (no lock keeps another copy
    // of the game out of it), with the folder and the reason.
    static constexpr const char* SaveFolderUnlockedMessage =
        "セーブフォルダーをロックできないため、このプレイの内容は保存されません。";
    // One frame.
    void Update();
    int Draw();
    // Writes what must survive, deletes every scene and every manager Initialize created.
    void Shutdown();

    // Mouse events go to the open dialog, else to the current scene; keyboard events always to
    // the current scene.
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
    // A new scene of the registered name; null (and nothing made) for a name not registered.
    Scene* CreateScene(const std::string& name);
    // Scene changes; each does nothing without the scene it needs.
    void PushScene(Scene* scene, Scene* caller);
    void ReplaceScene(Scene* scene, Scene* old);
    void ReturnToCaller(Scene* scene);
    // Back to the caller, or a new title when there is none.
    void ReturnToCallerOrTitle(Scene* scene);
    // Every live scene but the current one is finalized and deleted at once.
    void ClearOtherScenes();
    // Every live scene but the current one goes at the end of this update pass: for a change made
    // from inside a scene that must not be deleted under its own feet.
    void DiscardOtherScenes();
    // A scene that is not the current one goes at the end of this update pass (one made for a
    // change that did not happen).
    void DiscardScene(Scene* scene);
    // The pending initializations are dropped; the caller initializes its new scene itself.
    void ClearPendingInitialize() { pendingInitialize_.clear(); }
    // Starts the cross-fade from the last frame drawn (when the preference asks for it).
    void TakeSnapshot();
    // Opens the modal yes/no dialog; a backslash followed by "n" in the message breaks the line.
    void OpenDialog(const std::string& dialogName, const std::string& message);
    // The same for a notice: a statement with one button that closes it (answer 2).
    void OpenNotice(const std::string& dialogName, const std::string& message);
    // Tells the player that a save did not reach the disk, in the notice named SaveFailedDialog;
    // its button only closes it. The words say the slot is as it was, or, with
    // `slotMayBeLost` (the save manager could not put the slot back as it was), that what the
    // slot holds may be lost; in a run that keeps nothing (told at start), that nothing of it is
    // kept.
    static constexpr const char* SaveFailedDialog = "SaveFailed";
    static constexpr const char* SaveFailedUnchangedMessage = "セーブできませんでした。\\nスロットの内容は変わっていません。";
    static constexpr const char* SaveFailedSlotMayBeLostMessage =
        "セーブできませんでした。\\nこのスロットのセーブデータは失われたおそれがあります。";
    static constexpr const char* SaveFailedNothingKeptMessage = "セーブできませんでした。\\nこのプレイの内容は保存されません。";
    void TellSaveFailed(bool slotMayBeLost);
    // The player confirmed quitting: the program is told through `onQuit`.
    void RequestQuit();

    // The scene that receives input and is drawn; null when there is none.
    Scene* current = nullptr;
    // The one open dialog, or null.
    Objects::Dialog* dialog = nullptr;
    // 1 while the device may be drawn on; 0 makes the next draw pass reset the device.
    int deviceReady = 1;
    // Objects over every scene: the cross-fade picture.
    Objects::ObjectManager overlayObjects;
    // Installed by the program: allow closing the window and ask it to close.
    std::function<void()> onQuit;

    // The effect manager works on the current scene's layers and switches the input of the
    // window of the story whose layers it names, or of the current story (start-up installs
    // this; tests call it on their own manager).
    void ConnectEffects(Effects::EffectManager& effects);

    // Scene class names and their factories: the registrations, the first of each name kept.
    void LoadRegistry();
    std::map<std::string, SceneFactory> registry;
    const std::vector<std::unique_ptr<Scene>>& LiveScenes() const { return liveScenes_; }

    static constexpr const char* SnapshotName = "__SnapScene__";
    static constexpr int SnapshotLayer = 21;

private:
    void RunPendingInitialize();
    void UpdateSnapshotFade();
    void UpdateDialog();
    void OpenModal(const std::string& dialogName, const std::string& message, bool notice);
    void CloseDialog();
    void DeletePendingScenes();
    void DeleteScenes();
    // A scene's controls take presses only while it is current and no dialog is open.
    void UpdateInputGates();

    std::vector<std::unique_ptr<Scene>> liveScenes_;
    std::vector<Scene*> pendingInitialize_;
    std::vector<Scene*> pendingDelete_;
};

}  // namespace Scenes
