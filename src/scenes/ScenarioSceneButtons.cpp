// The story screen's message-window buttons and the reading modes they switch: the screens opened
// over the story, the quick-save ring, jump mode with its black board, the auto and skip toggles.

#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "drawing/Vertex.h"
#include "effects/EffectManager.h"
#include "input/InputManager.h"
#include "objects/BoardObject.h"
#include "scenario/AlreadyReadTextManager.h"
#include "scenario/SaveManager.h"
#include "scenes/OpenedFromStory.h"
#include "scenes/ScenarioScene.h"
#include "scenes/SceneManager.h"
#include "scenes/ScreenBackdrop.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"

namespace Scenes {
namespace {

// The jump board is made on TopLayer, voices are removed when skipping starts, and the music type
// plays again when jump mode ends.
constexpr int TopLayer = 21;
constexpr int VoiceKind = 2;
constexpr int MusicKind = 0;
constexpr std::uint32_t Black = 0xFF000000u;

// A missing button is skipped, so a window without these toggles is passed over.
void SetToggle(Controls::Button* button, bool on)
{
    if (button == nullptr) return;
    // A toggle that was on first gets its normal look back.
    if (button->selected == 1) button->state = Controls::ButtonNormal;
    // Switching on a toggle that is already on also resets its look.
    button->selected = on ? 1 : 0;
}

}  // namespace

// Returns the stored id itself when it lies in the ring and the first slot otherwise. Example with
// the ring 100..199: 150 gives 150, while 42 or 200 gives 100.
int ScenarioScene::QuickSaveSlot(int lastQuickSaveId)
{
    // Only the ring's own slots: a stored value outside it (a damaged or edited save database)
    // must never make a quick save write over a normal slot or a backlog snapshot.
    return lastQuickSaveId >= QuickSaveFirst && lastQuickSaveId < QuickSaveEnd ? lastQuickSaveId : QuickSaveFirst;
}

void ScenarioScene::DispatchTextBoxButton(const std::string& buttonName)
{
    // The glossary box holds the button back until it has closed.
    if (TipsOpen()) return;
    // A copy is taken because the argument can be pendingButton itself, which is cleared at the
    // end.
    const std::string button = buttonName;
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    if (button == "tbD_SAVE") {
        // The thumbnail is captured before the save screen opens over the story.
        if (auto* saves = IO::SaveManager::GetInstance()) saves->CaptureThumbnail();
        // Modes 0 and 1 are the save screen's SaveMode and LoadMode.
        OpenOver("SaveLoadScene", false, 0);
    } else if (button == "tbD_LOAD") {
        OpenOver("SaveLoadScene", false, 1);
    } else if (button == "tbD_WORDS") {
        OpenOver("WordScene", false);
    } else if (button == "tbD_HISTORY") {
        // The backlog and the quick load get a picture of the story to draw under their own.
        OpenOver("HistoryScene", true);
    } else if (button == "tbD_STATUS") {
        OpenOver("StatusScene", false);
    } else if (button == "tbD_CONFIG") {
        OpenOver("ConfigScene", false);
    } else if (button == "tbU_JUMP") {
        // Jump starts only when the preference allows it, whatever the button's state.
        if (preference != nullptr && preference->jumpmode != 0) StartJump();
    } else if (button == "tbU_AUTO") {
        ToggleAuto();
    } else if (button == "tbU_SKIP") {
        ToggleSkip();
    } else if (button == "tbU_QSAVE") {
        QuickSave();
    } else if (button == "tbU_QLOAD") {
        OpenOver("QuickLoadScene", true);
    } else if (button == "tbU_x") {
        HideCurrentWindow();
    } else if (button == "tb_CGClick") {
        OpenEventPictureViewer();
    } else if (button == "!_back") {
        BackToCaller();
    }
    // Every dispatched name uses up the input and clears the pending name, even one that matches
    // no branch.
    if (Input::InputManager* input = Input::InputManager::GetInstance()) input->inputAvailable = 0;
    pendingButton.clear();
}

Scene* ScenarioScene::OpenOver(const std::string& sceneName, bool withBackdrop, int mode)
{
    SceneManager* manager = SceneManager::GetInstance();
    if (manager == nullptr) return nullptr;
    Scene* next = manager->CreateScene(sceneName);
    if (next == nullptr) return nullptr;
    // A screen that does not implement IOpenedFromStory gets neither a mode nor a backdrop; a
    // negative mode leaves the screen's own.
    auto* opened = dynamic_cast<IOpenedFromStory*>(next);
    if (opened != nullptr && mode >= 0) opened->SetOpenMode(mode);
    if (opened != nullptr && withBackdrop) {
        // The story as it stands now: it is not drawn while the screen is over it.
        if (auto backdrop = MakeScreenBackdrop()) opened->SetBackdrop(std::move(backdrop));
    }
    // Pushed with this scene as its caller, so the story stays below the new screen.
    manager->PushScene(next, this);
    return next;
}

void ScenarioScene::QuickSave()
{
    Variable::Preference* preference = Variable::Preference::GetInstance();
    auto* saves = IO::SaveManager::GetInstance();
    if (saves == nullptr) return;
    // Without preferences, the ring's first slot is used.
    const int slot = QuickSaveSlot(preference != nullptr ? preference->lastquicksaveid : 0);
    // A failed save keeps the slot's previous one (or says it may not have), says why in the log
    // and tells the player.
    if (saves->Save(slot, *this)) return;
    // SlotMayBeLost tells the failure message whether the slot's previous save could be gone.
    if (SceneManager* manager = SceneManager::GetInstance()) manager->TellSaveFailed(saves->SlotMayBeLost());
}

void ScenarioScene::HideCurrentWindow()
{
    Objects::TextBox* box = CurrentTextBox();
    // Nothing happens when the script hid the window, it is invisible or the touch game runs; only
    // a fully open window starts closing.
    if (box == nullptr || box->scriptHidden != 0 || box->visible == 0 || conductor.stateId == Scenario::StateSkinship)
        return;
    if (box->openState == Objects::TextBoxOpen) box->SetOpenState(Objects::TextBoxClosing);
}

void ScenarioScene::OpenEventPictureViewer()
{
    const Variable::PlayData* play = Variable::PlayData::GetInstance();
    if (play == nullptr || play->eventgraphic.empty()) return;
    SceneManager* manager = SceneManager::GetInstance();
    if (manager == nullptr) return;
    Scene* viewer = manager->CreateScene("EventGraphicScene");
    if (viewer == nullptr) return;
    // The viewer gets the event pictures and the page the script last set.
    if (auto* opened = dynamic_cast<IOpenedFromStory*>(viewer)) opened->ShowStoryEventPicture(play->eventgraphic, eventPicturePage);
    manager->PushScene(viewer, this);
}

void ScenarioScene::BackToCaller()
{
    SceneManager* manager = SceneManager::GetInstance();
    if (manager == nullptr) return;
    // Without a caller, a new special-scenario scene takes the story's place.
    Scene* target = caller != nullptr ? caller : manager->CreateScene("SpecialSubScenarioScene");
    if (target == nullptr) return;
    manager->ReplaceScene(target, this);
}

// Reading modes ----------------------------------------------------------------------------------

void ScenarioScene::StartJump()
{
    conductor.readingMode = Scenario::ReadJump;
    jumping_ = true;
    // The board is made once: a later jump finds it on the top layer and only sets its fade state
    // again.
    auto* board = dynamic_cast<Objects::ColorBoard*>(objectManager.FindObject(TopLayer, JumpBoardName));
    if (board == nullptr) {
        Drawing::TextureBoardManager* boards = Drawing::TextureBoardManager::GetInstance();
        const Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
        board = new Objects::ColorBoard();
        board->name = JumpBoardName;
        // The board is made at the game's full size. Without a board manager or graphics, the
        // object is still added, with no texture.
        board->board = boards != nullptr && graphics != nullptr ? boards->CreateBoard(graphics->gameWidth, graphics->gameHeight, 0)
                                                               : nullptr;
        if (board->board != nullptr && board->board->vertex) {
            for (std::uint32_t& color : board->board->vertex->colors) color = Black;
            board->board->vertex->alpha = 0;
        }
        board->visible = 1;
        board->alpha = 255;
        objectManager.AddObject(board, TopLayer);
    }
    board->fadeState = 1;
    // The sound manager is cleared, which stops the music that EndJump plays again.
    if (auto* sounds = Audio::SoundManager::GetInstance()) sounds->Clear();
    if (auto* effects = Effects::EffectManager::GetInstance()) effects->RemoveAll(objectManager);
    // The window is closed before it is locked: HideCurrentWindow returns at once when
    // scriptHidden is set, so the reverse order would leave it open.
    HideCurrentWindow();
    if (Objects::TextBox* box = CurrentTextBox()) box->scriptHidden = 1;
}

void ScenarioScene::EndJump()
{
    jumping_ = false;
    if (auto* board = dynamic_cast<Objects::ColorBoard*>(objectManager.FindObject(TopLayer, JumpBoardName)))
        board->fadeState = 2;
    if (auto* sounds = Audio::SoundManager::GetInstance()) sounds->PlayType(MusicKind);
    // The dialogue window becomes current again, whichever window was current during the jump.
    currentTextBox = "dialogue";
    if (Objects::TextBox* box = CurrentTextBox()) {
        box->SetOpenState(Objects::TextBoxOpening);
        // The jump button goes off and selectflag is set, so SetJumpButtonFromPlayData keeps the
        // button off later too.
        if (Controls::Button* jump = box->FindButton("tbU_JUMP")) jump->enabled = 0;
    }
    if (auto* play = Variable::PlayData::GetInstance()) play->selectflag = 1;
    conductor.insideSelectItem = false;
}

void ScenarioScene::StartSkip()
{
    // Starts from the current mode. When read-only skipping is not allowed here, mode stays equal
    // and the check below returns.
    int mode = conductor.readingMode;
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    if (preference == nullptr || preference->skipmode == 0) {
        // Skipping read text only: allowed from a page read before.
        const Objects::TextBox* box = CurrentTextBox();
        const auto* marks = Scenario::AlreadyReadTextManager::GetInstance();
        // Read-only skipping needs the current window's line to be marked as read.
        if (box != nullptr && marks != nullptr && marks->IsRead(box->scriptFile, box->scriptLine))
            mode = Scenario::ReadSkipRead;
    } else {
        mode = Scenario::ReadSkipAll;
    }
    if (mode == conductor.readingMode) return;
    // Voices are removed only when the mode really changes.
    if (auto* sounds = Audio::SoundManager::GetInstance()) sounds->RemoveType(VoiceKind);
    conductor.readingMode = mode;
}

void ScenarioScene::ToggleAuto()
{
    // Auto switches against normal. Starting auto from a skip mode ends the skip, and the skip
    // toggle goes off.
    conductor.readingMode = conductor.readingMode == Scenario::ReadAuto ? Scenario::ReadNormal : Scenario::ReadAuto;
    SetModeButtonStates(conductor.readingMode == Scenario::ReadAuto, false);
}

void ScenarioScene::ToggleSkip()
{
    // Either skip mode turns back to normal. Any other mode tries StartSkip, which may leave it as
    // it was.
    if (conductor.readingMode == Scenario::ReadSkipRead || conductor.readingMode == Scenario::ReadSkipAll)
        conductor.readingMode = Scenario::ReadNormal;
    else
        StartSkip();
    const int mode = conductor.readingMode;
    // Every mode value from ReadSkipRead upward counts as skip, so this rests on the order of the
    // mode values.
    SetModeButtonStates(mode == Scenario::ReadAuto, mode >= Scenario::ReadSkipRead);
}

void ScenarioScene::SetModeButtonStates(bool autoOn, bool skipOn)
{
    // The toggles of every window are set, so a window that becomes current later shows the same
    // modes.
    for (auto& [boxName, box] : textBoxes) {
        SetToggle(box->FindButton("tbU_AUTO"), autoOn);
        SetToggle(box->FindButton("tbU_SKIP"), skipOn);
    }
}

void ScenarioScene::ReleaseModeButtons()
{
    // Only the buttons of the current window are released.
    if (Objects::TextBox* box = CurrentTextBox()) {
        box->ReleaseAutoButton();
        box->ReleaseSkipButton();
    }
}

}  // namespace Scenes
