#pragma once

// The in-game screen: the scene a script plays in. It owns the conductor and everything a running
// script writes to besides the stage objects: the message windows by name, the choices a select
// block collects, the glossary box, the stage camera and the event-picture click layout. It
// routes the player's mouse and keyboard to the conductor's current state, runs the message
// window's buttons (save, load, backlog, reading modes, quick save, ...) and offers the two
// halves of restoring a save slot into it.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "utility/SharedConstants.h"
#include "drawing/Camera.h"
#include "objects/LayoutObject.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/ScenarioScene.h"
#include "scenario/TextBoxWindow.h"
#include "scenes/Scene.h"
#include "windows/TextBox.h"
#include "windows/TipsBox.h"

namespace Scenes {

class ScenarioScene : public Scene, public Scenario::IScenarioScene {
public:
    static constexpr const char* JumpBoardName = "_jumpboard_";
    static constexpr int QuickSaveFirst = FirstQuickSaveSlot;
    static constexpr int QuickSaveEnd = QuickSaveSlotEnd;

    ScenarioScene();
    ~ScenarioScene() override;

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Render() override;
    // Another screen is opened over the story: its voices pause.
    void Suspend() override;
    void Resume() override;
    // The story is left for good: its own voices, sound effects and effects go before the next
    // screen starts.
    void Leave() override;
    bool StartScenario(const std::string& scriptFile) override;

    // One message window per settings record but the backlog's.
    virtual void BuildTextBoxes();

    void OnKeyDown(int keyCode) override;
    void OnKeyUp(int keyCode) override;
    void OnLeftButtonDown(Input::Point& point) override;
    void OnLeftButtonUp(Input::Point& point) override;
    void OnRightButtonDown(Input::Point& point) override;
    void OnRightButtonUp(Input::Point& point) override;
    void OnWheel(std::int32_t delta) override;
    void OnMouseMove(Input::Point& point) override;

    // What the story engine and the message windows see.
    Objects::ObjectManager* GetObjectManager() override { return &objectManager; }
    bool IsCurrentScene() const override;
    std::string& PendingButtonName() override { return pendingButton; }
    int SaveBacklog() override;
    Scenario::IStoryWindow* GetCurrentTextBox() override;
    std::vector<Scenario::IStoryWindow*> GetTextBoxes() override;
    bool IsTransitionHolding() override;
    void EndStory() override;
    Scenario::ScenarioConductor* GetConductor() override { return &conductor; }
    Drawing::MovableCamera* GetStageCamera() override { return &stageCamera; }
    Objects::LayoutObject* GetEventPictureClickLayout() override { return &eventPictureClickLayout; }
    void SetEventPicturePage(int page) override { eventPicturePage = page; }

    // The message window named by currentTextBox, or null.
    Objects::TextBox* CurrentTextBox();
    Objects::TextBox* FindTextBox(const std::string& boxName);
    std::string& CurrentTextBoxName() { return currentTextBox; }
    // A movie of the movie folder on the movie screen opened over the story; false when there is
    // no movie screen.
    bool OpenMovie(const std::string& movieName);
    // The story is over: back to the screen that opened it, or a new title.
    void ReturnToCallerOrTitle();

    // Restoring a slot: first the story stops where it is, then (after the rows are read back)
    // it reads its script up to the stored line and goes on there.
    void ResetForLoad() override;
    void ResumeFromPlayData() override;

    // The message window's buttons and the reading modes.
    void DispatchTextBoxButton(const std::string& buttonName);
    void StartJump();
    void EndJump();
    void StartSkip();
    void ToggleAuto();
    void ToggleSkip();
    void SetModeButtonStates(bool autoOn, bool skipOn);
    void ReleaseModeButtons();
    // The next quick-save slot and the slot after it in the ring 100..199.
    static int QuickSaveSlot(int lastQuickSaveId);

    // Opens a registered screen over the story (the story stays alive, suspended); null and
    // nothing opened for a name that is not registered. `withBackdrop` hands the new screen a
    // picture of the current screen to draw under its own.
    Scene* OpenOver(const std::string& sceneName, bool withBackdrop, int mode = -1);

    std::map<std::string, std::unique_ptr<Objects::TextBox>> textBoxes;
    std::string currentTextBox;
    Scenario::ScenarioConductor conductor;
    Objects::TipsBox tipsBox;
    Drawing::MovableCamera stageCamera;
    std::string pendingButton;
    Objects::LayoutObject eventPictureClickLayout;
    int eventPicturePage = 0;

protected:
    // Adds a window to the map under its name (a name already there keeps its first window).
    void AddTextBox(const std::string& boxName, int slide, const std::string& windowLayout, const std::string& iconLayout);

private:
    // Writes the preferences, the voice switches and the system variables to the save database.
    void WriteLastingTables();
    void OnClickLayoutPressed(Controls::Control* sender);
    void OnClickLayoutClicked(Controls::Control* sender);
    void HideCurrentWindow();
    void OpenEventPictureViewer();
    void BackToCaller();
    void QuickSave();
    bool TipsOpen() const { return tipsBox.tipsState != 0; }
    // An open glossary box closes on the event, which it uses up.
    void CloseTipsOnInput();
    // Ends auto or skip on a click outside a choice, a scene wait and the touch game; true when
    // it did (the click is then used up).
    bool EndModeOnClick();
    void SetJumpButtonFromPlayData(Objects::TextBox& box);
    // The voices and sound effects the story started, and its own effects, go.
    void ReleaseOwnMedia();
    // The story as it stands is the start of the page a save made now goes on from.
    void KeepPageStart();

    std::map<std::string, std::unique_ptr<Scenario::TextBoxWindow>> windows_;
    bool initialized_ = false;
    // Jump mode was entered and has not been ended yet.
    bool jumping_ = false;
    bool left_ = false;
    bool ending_ = false;
};

}  // namespace Scenes
