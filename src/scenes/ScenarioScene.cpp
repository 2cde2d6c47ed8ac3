/*
 * Runs the story screen. Setup builds one message window per settings record and loads and wires
 * the event-picture click layout. Each frame, the objects, the windows and the conductor update in
 * a fixed order, then the stage is drawn under the stage camera and the interface under the
 * scene's own camera. Player input passes the glossary box and the reading-mode checks before it
 * reaches the conductor. A button press is kept in pendingButton: the deciding mark while its
 * click effect plays, then the name of the button that Update hands to DispatchTextBoxButton.
 * Restoring a slot takes two calls, ResetForLoad and then ResumeFromPlayData, and teardown stops
 * the conductor before the windows go.
 */
#include "scenes/ScenarioScene.h"

#include <vector>

#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "drawing/Vertex.h"
#include "effects/EffectManager.h"
#include "gamedata/AchievementManager.h"
#include "input/InputManager.h"
#include "io/TextFileReader.h"
#include "objects/BoardObject.h"
#include "scenario/AlreadyReadTextManager.h"
#include "scenario/SaveManager.h"
#include "scenario/ScenarioParser.h"
#include "io/DataBaseManager.h"
#include "scenes/OpeningScenes.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"
#include "setting/SettingManager.h"
#include "utility/TextUtility.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "variable/SystemVariableManager.h"

namespace Scenes {
namespace {

// Layers drawn by name in Render: UiLayer is drawn after the stage pass under the scene's camera,
// and TopLayer above the windows, the conductor and the glossary box.
constexpr int UiLayer = 20;
constexpr int TopLayer = 21;
// Sound kinds for the sound manager's per-type calls: voices pause and resume with the screen,
// voices and effects fade out on leaving, and music is removed at setup.
constexpr int VoiceKind = 2;
constexpr int SoundEffectKind = 1;
constexpr int MusicKind = 0;
// A fade this short stops the sound at once.
constexpr std::uint32_t StopFadeMs = 10;
// Press and click events bound on the click layout's buttons: the press sets the deciding mark and
// the click names the button.
constexpr int EventPress = Controls::EventPressedWithEffect;
constexpr int EventClick = Controls::EventClick;

// Uses up the current input: later steps of the same handler see InputAvailable false and stop.
void ClearInput()
{
    if (Input::InputManager* input = Input::InputManager::GetInstance()) input->inputAvailable = 0;
}

// When there is no input manager, input counts as available, so the handlers still run.
bool InputAvailable()
{
    const Input::InputManager* input = Input::InputManager::GetInstance();
    return input == nullptr || input->inputAvailable != 0;
}

Audio::SoundManager* Sounds() { return Audio::SoundManager::GetInstance(); }

// States in which a click belongs to what the state shows (a choice, another screen, the touch
// game), never to the reading mode.
bool ModeKeepsClicks(int stateId)
{
    return stateId == Scenario::StateSelect || stateId == Scenario::StateSceneWait || stateId == Scenario::StateSkinship;
}

// Gathers the layer's objects into a list first, then draws only those that are non-null and
// visible.
void DrawVisibleObjects(Objects::ObjectManager& objects, int layer)
{
    std::vector<Objects::Object*> list;
    objects.GetLayerObjects(layer, list);
    for (Objects::Object* object : list) {
        if (object != nullptr && object->visible != 0) object->Draw();
    }
}

// Whether a button of the layout is playing its click effect (its click is still to come).
bool ClickEffectRunning(const Objects::LayoutObject& layout)
{
    // Scans only the layout's direct children; a child that is not a Button fails the dynamic_cast
    // and is skipped.
    for (const auto& child : layout.children) {
        const auto* button = dynamic_cast<const Controls::Button*>(child.get());
        if (button != nullptr && button->state == Controls::ButtonEffect) return true;
    }
    return false;
}

}  // namespace

ScenarioScene::ScenarioScene() : conductor(this) {}

ScenarioScene::~ScenarioScene()
{
    // The worker may still read the script; it ends before the members it uses go.
    conductor.Stop();
}

void ScenarioScene::Initialize()
{
    SetupCamera();
    stageCamera.ResetToScreen();
    // Any music still playing is removed, so the story starts without it.
    if (Audio::SoundManager* sounds = Sounds()) sounds->RemoveType(MusicKind);
    // Queued achievements and the play data's event-picture list start empty for this story.
    if (auto* achievements = GameData::AchievementManager::GetInstance()) achievements->Clear();
    if (auto* play = Variable::PlayData::GetInstance()) play->eventgraphic.clear();

    // The windows must exist before the jump button setup and the current-window lookups below.
    BuildTextBoxes();
    currentTextBox = "dialogue";
    tipsBox.Initialize();
    if (Objects::TextBox* dialogue = FindTextBox("dialogue")) SetJumpButtonFromPlayData(*dialogue);

    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    // Without settings, the layout is given an empty name to load.
    eventPictureClickLayout.Load(settings != nullptr ? settings->system.cgClick : std::string());
    for (const auto& child : eventPictureClickLayout.children) {
        auto* button = dynamic_cast<Controls::Button*>(child.get());
        if (button == nullptr) continue;
        // Every button of the click layout gets the enlarge effect and both events, so a press
        // passes through the deciding mark before its click names tb_CGClick.
        button->clickEffect = Controls::EnlargeEffect;
        Controls::Bind(*button, EventPress, this, &ScenarioScene::OnClickLayoutPressed);
        Controls::Bind(*button, EventClick, this, &ScenarioScene::OnClickLayoutClicked);
    }
    // The layout starts hidden; Resume shows it again when the play data holds event pictures.
    eventPictureClickLayout.visible = 0;
    pendingButton.clear();
    // Resume does nothing until this is set.
    initialized_ = true;
}

void ScenarioScene::AddTextBox(const std::string& boxName, int slide, const std::string& windowLayout,
                               const std::string& iconLayout)
{
    // The first window of a name wins, so a duplicate settings record is ignored.
    if (textBoxes.count(boxName) != 0) return;
    auto box = std::make_unique<Objects::TextBox>();
    box->name = boxName;
    box->conductor = &conductor;
    // Any slide value other than 1 gives a window that does not slide; for example, 2 gives 0.
    box->isSlide = slide == 1 ? 1 : 0;
    box->Initialize(windowLayout, iconLayout);
    // Each box gets an adapter in windows_ under the same name. GetCurrentTextBox and GetTextBoxes
    // hand out these adapters, not the boxes.
    windows_[boxName] = std::make_unique<Scenario::TextBoxWindow>(*box);
    textBoxes[boxName] = std::move(box);
}

void ScenarioScene::BuildTextBoxes()
{
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    if (settings == nullptr) return;
    for (const auto& record : settings->textBox.textBox) {
        // The backlog record gets no message window here.
        if (record.type == "history") continue;
        AddTextBox(record.type, record.isSlide, record.object, record.iconFile);
    }
}

bool ScenarioScene::StartScenario(const std::string& scriptFile)
{
    // A script that cannot start leaves the conductor at StateNone. This is reported as false, and
    // no page start is kept.
    conductor.Start(scriptFile);
    if (conductor.stateId == Scenario::StateNone) return false;
    KeepPageStart();
    return true;
}

void ScenarioScene::KeepPageStart()
{
    if (auto* saves = IO::SaveManager::GetInstance()) saves->KeepPageStart(*this);
}

Objects::TextBox* ScenarioScene::FindTextBox(const std::string& boxName)
{
    auto found = textBoxes.find(boxName);
    return found == textBoxes.end() ? nullptr : found->second.get();
}

Objects::TextBox* ScenarioScene::CurrentTextBox() { return FindTextBox(currentTextBox); }

Scenario::IStoryWindow* ScenarioScene::GetCurrentTextBox()
{
    auto found = windows_.find(currentTextBox);
    return found == windows_.end() ? nullptr : found->second.get();
}

std::vector<Scenario::IStoryWindow*> ScenarioScene::GetTextBoxes()
{
    std::vector<Scenario::IStoryWindow*> list;
    // The order follows the map's sorting by name, not the order of the settings records.
    for (auto& [boxName, window] : windows_) list.push_back(window.get());
    return list;
}

bool ScenarioScene::IsCurrentScene() const
{
    const SceneManager* manager = SceneManager::GetInstance();
    // True only when a manager exists and its current scene is this one.
    return manager != nullptr && manager->current == this;
}

bool ScenarioScene::IsTransitionHolding()
{
    const Effects::EffectManager* effects = Effects::EffectManager::GetInstance();
    // With no effect manager, no transition holds the story.
    return effects != nullptr && effects->TransitionRunning();
}

int ScenarioScene::SaveBacklog()
{
    auto* saves = IO::SaveManager::GetInstance();
    // The save manager's result becomes 1 or 0; with no save manager the result is 0.
    return saves != nullptr && saves->SaveBacklog(*this) ? 1 : 0;
}

bool ScenarioScene::OpenMovie(const std::string& movieName)
{
    SceneManager* manager = SceneManager::GetInstance();
    // A created scene that is not a MovieScene counts as no movie screen.
    auto* movie = manager != nullptr ? dynamic_cast<MovieScene*>(manager->CreateScene("MovieScene")) : nullptr;
    if (movie == nullptr) return false;
    movie->movieName = movieName;
    // The movie screen gets an empty next scene and the current place as its origin, and it is
    // pushed with this scene as its caller.
    movie->nextScene.clear();
    movie->origin = Logging::CurrentPlace();
    manager->PushScene(movie, this);
    return true;
}

void ScenarioScene::ReturnToCallerOrTitle()
{
    if (SceneManager* manager = SceneManager::GetInstance()) manager->ReturnToCallerOrTitle(this);
}

void ScenarioScene::EndStory()
{
    // A second call does nothing, so the title is created and swapped in at most once.
    if (ending_) return;
    ending_ = true;
    SceneManager* manager = SceneManager::GetInstance();
    if (manager == nullptr) return;
    Scene* title = manager->CreateScene("TitleScene");
    if (title == nullptr) return;
    manager->ReplaceScene(title, this);
    // Whatever was opened over the story (the load screen that restored it) goes with it.
    manager->DiscardOtherScenes();
}

void ScenarioScene::SetJumpButtonFromPlayData(Objects::TextBox& box)
{
    const Variable::PlayData* play = Variable::PlayData::GetInstance();
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    Controls::Button* jump = box.FindButton("tbU_JUMP");
    if (jump == nullptr) return;
    // The button is off once a choice was made (selectflag 1). Otherwise it follows the
    // preference's jumpmode, or is on when there are no preferences. EndJump sets selectflag to 1,
    // so the button stays off whenever this runs after a jump.
    jump->enabled = play != nullptr && play->selectflag == 1 ? 0 : (preference != nullptr ? preference->jumpmode : 1);
}

// Frame ------------------------------------------------------------------------------------------

void ScenarioScene::Update()
{
    // In normal or jump reading, outside choices, scene waits and the touch game, the auto and
    // skip buttons are released every frame.
    if (!ModeKeepsClicks(conductor.stateId) &&
        (conductor.readingMode == Scenario::ReadNormal || conductor.readingMode == Scenario::ReadJump))
        ReleaseModeButtons();
    objectManager.Update();
    tipsBox.Update();
    // The click layout updates only while shown, and only then can its click effect finish.
    if (eventPictureClickLayout.visible != 0) eventPictureClickLayout.Update();
    Objects::TextBox* box = CurrentTextBox();
    if (box != nullptr) box->Update();
    // A pressed button whose window is no longer updated (hidden by an effect or the script, or
    // no longer the current one) never finishes its click: the press is forgotten, so the waits
    // that hold for a pending button never halt the story.
    if (pendingButton == Objects::PendingButtonDeciding) {
        // A deciding press survives only while the shown current window, or the shown click
        // layout, has a button that is still playing its click effect.
        const bool boxRunning = box != nullptr && box->visible != 0 && ClickEffectRunning(box->windowLayout);
        const bool layoutRunning = eventPictureClickLayout.visible != 0 && ClickEffectRunning(eventPictureClickLayout);
        if (!boxRunning && !layoutRunning) pendingButton.clear();
    }
    // A named press runs before the conductor updates. DispatchTextBoxButton clears the name
    // afterwards, so the press runs once. While the glossary box is open, the dispatch returns
    // without clearing, so the press waits and runs after the box closes.
    if (!pendingButton.empty() && pendingButton != Objects::PendingButtonDeciding) DispatchTextBoxButton(pendingButton);
    conductor.Update();
    // Jump mode left by any path (a choice, the save prompt, a scene wait that ends the reading
    // modes, a mode button): its black board and the music it stopped come back.
    if (jumping_ && conductor.readingMode != Scenario::ReadJump) EndJump();
    stageCamera.UpdateMove();
    stageCamera.UpdateZoom();
    if (auto* achievements = GameData::AchievementManager::GetInstance()) achievements->Update();
}

void ScenarioScene::Render()
{
    Platform::Graphics::Device* device = Drawing::DirectXGraphics::Device();
    // Two passes: the layers below the interface under the stage camera, then the rest under the
    // scene's camera, so the stage camera's moves and zooms leave the windows in place.
    ApplyCamera(stageCamera, device);
    objectManager.DrawLayersBelowUI();
    ApplyCamera(camera, device);
    DrawVisibleObjects(objectManager, UiLayer);
    // The draw order sets what covers what: the UI layer, the current window, the click layout,
    // the conductor, the glossary box, the top layer with the jump board, then the indicator.
    if (Objects::TextBox* box = CurrentTextBox()) box->Draw();
    if (eventPictureClickLayout.visible != 0) eventPictureClickLayout.Draw();
    conductor.Draw();
    tipsBox.Draw();
    DrawVisibleObjects(objectManager, TopLayer);
    if (Objects::LayoutObject* indicator = conductor.CurrentIndicator()) indicator->Draw();
    // Only the front board of a non-empty achievement queue is drawn, over everything else.
    if (const auto* achievements = GameData::AchievementManager::GetInstance();
        achievements != nullptr && achievements->QueueLength() != 0) {
        if (Drawing::TextureBoard* board = achievements->GetFrontBoard()) board->Draw(nullptr);
    }
}

void ScenarioScene::Suspend()
{
    // The screen opened over the story stops its windows' updates: a press still deciding would
    // never finish.
    if (pendingButton == Objects::PendingButtonDeciding) pendingButton.clear();
    // Only voices pause; music and sound effects go on under the opened screen.
    if (Audio::SoundManager* sounds = Sounds()) sounds->PauseType(VoiceKind);
}

void ScenarioScene::Resume()
{
    // A new story is resumed before it is initialized: nothing of it is there to come back to.
    if (!initialized_) return;
    // The voices paused by Suspend play again.
    if (Audio::SoundManager* sounds = Sounds()) sounds->PlayType(VoiceKind);
    if (const Variable::PlayData* play = Variable::PlayData::GetInstance()) {
        // The if flag, the jump button and the click layout are read back from the play data,
        // which the opened screen may have replaced by loading a slot.
        conductor.ifFlag = play->ifflags != 0;
        if (Objects::TextBox* box = CurrentTextBox()) {
            SetJumpButtonFromPlayData(*box);
            // The click layout is set only when a current window exists. It shows only when there
            // are event pictures, and when shown again it is made fully opaque.
            eventPictureClickLayout.visible = play->eventgraphic.empty() ? 0 : 1;
            if (eventPictureClickLayout.visible != 0) eventPictureClickLayout.alpha = 255;
        }
    }
}

void ScenarioScene::ReleaseOwnMedia()
{
    if (Audio::SoundManager* sounds = Sounds()) {
        // Music is not touched here, so it keeps playing into the next screen.
        sounds->FadeOutType(VoiceKind, StopFadeMs);
        sounds->FadeOutType(SoundEffectKind, StopFadeMs);
    }
    // Only this scene's own effects: the screen that follows keeps its own.
    if (auto* effects = Effects::EffectManager::GetInstance()) effects->RemoveAll(objectManager);
}

void ScenarioScene::Leave()
{
    // Runs once; Finalize checks left_ too, so the media are never released twice.
    if (left_) return;
    left_ = true;
    // The story is gone: its jump mode ends with it, without bringing its music back.
    jumping_ = false;
    ReleaseOwnMedia();
}

void ScenarioScene::WriteLastingTables()
{
    // What the story changed that outlives it (options, voice switches, system variables) is kept
    // when it ends, not only at the next save or at shutdown.
    auto* databases = IO::DataBaseManager::GetInstance();
    // Nothing is written unless the save database is open.
    if (databases == nullptr || !databases->GetSaveDb().IsOpen()) return;
    SQLite::Connection& saveDb = databases->GetSaveDb();
    if (Variable::Preference* preference = Variable::Preference::GetInstance()) {
        preference->Serialize(saveDb);
        preference->SerializeCharacterVoices(saveDb);
    }
    if (auto* systemVariables = Variable::SystemVariableManager::GetInstance()) systemVariables->Serialize(saveDb);
    // One commit covers the preference, voice and system-variable writes.
    databases->CommitSaveDb();
}

void ScenarioScene::Finalize()
{
    // The conductor stops before the windows and tables below are cleared.
    pendingButton.clear();
    conductor.Stop();
    // The media go here only when Leave has not already released them.
    if (!left_) {
        left_ = true;
        ReleaseOwnMedia();
    }
    // The adapters go before the boxes they were built from.
    windows_.clear();
    for (auto& [boxName, box] : textBoxes) box->Finalize();
    textBoxes.clear();
    eventPictureClickLayout.Finalize();
    tipsBox.Finalize();
    // The jump-back snapshots of this story go, and with them its backlog records.
    if (auto* saves = IO::SaveManager::GetInstance()) {
        // The backlog records are deleted from the history database, not the save database.
        if (auto* databases = IO::DataBaseManager::GetInstance()) saves->DeleteBacklog(databases->GetHistoryDb());
    }
    WriteLastingTables();
    if (auto* effects = Effects::EffectManager::GetInstance()) effects->RemoveAll(objectManager);
    Scene::Finalize();
}

// Restoring a slot -------------------------------------------------------------------------------

void ScenarioScene::ResetForLoad()
{
    // The running state is left through its own Leave before stateId drops to StateNone.
    if (conductor.stateId != Scenario::StateNone) {
        if (Scenario::IScenarioState* state = conductor.State(conductor.stateId)) state->Leave(*this);
    }
    conductor.stateId = Scenario::StateNone;
    // The restored page starts afresh: nothing of the page under way is left.
    conductor.executor.ForgetReportedLoop();
    // The text of every window is cleared, not only that of the current one.
    for (auto& [boxName, box] : textBoxes) box->ClearText();
    conductor.pageEnded = false;
    // A load ends jump mode: its black board goes with the stage, the window's lock goes here.
    if (jumping_) {
        jumping_ = false;
        // Only the window lock is undone here. EndJump is not called, so the music is not played
        // again and selectflag is not touched.
        if (Objects::TextBox* box = CurrentTextBox()) box->scriptHidden = 0;
    }
    conductor.readingMode = Scenario::ReadNormal;
    // Both mode toggles go off in every window.
    SetModeButtonStates(false, false);
}

void ScenarioScene::ResumeFromPlayData()
{
    // The camera is reset and applied at once, so the restored page starts at screen size.
    stageCamera.ResetToScreen();
    stageCamera.UpdateMove();
    stageCamera.UpdateZoom();
    Variable::PlayData* play = Variable::PlayData::GetInstance();
    if (play == nullptr) return;
    // Reads as many lines as the stored number. If the last line read starts with <voice, the
    // number drops by one. Example: a stored 40 whose 40th line starts with <voice gives 39 for
    // the jump.
    if (play->scriptline > 0) {
        IO::StdioFileMediator file;
        if (Scenario::OpenScript(file, play->scriptfile)) {
            std::string line;
            std::string last;
            int read = 0;
            // At the end of the file reading stops early; a short file leaves read below
            // scriptline and the number unchanged.
            while (read < play->scriptline && file.ReadString(line)) {
                last = line;
                ++read;
            }
            file.Close();
            // A page that began with its voice begins there again, so the voice plays anew.
            if (read == play->scriptline && last.rfind("<voice", 0) == 0) play->scriptline -= 1;
        }
    }
    // With scriptline 0 or less the file is not read, and the jump uses the stored value as it is.
    conductor.JumpTo(play->scriptfile, play->scriptline);
    // What was restored is the start of the page the story goes on from.
    if (conductor.stateId != Scenario::StateNone) KeepPageStart();
}

// Input ------------------------------------------------------------------------------------------

void ScenarioScene::CloseTipsOnInput()
{
    // With the box closed, nothing happens and the event goes on.
    if (!TipsOpen()) return;
    tipsBox.Close();
    ClearInput();
}

bool ScenarioScene::EndModeOnClick()
{
    // A click in a choice, a scene wait or the touch game never ends a mode.
    if (ModeKeepsClicks(conductor.stateId)) return false;
    const int mode = conductor.readingMode;
    // Only auto and the two skip modes end here; normal and jump reading stay.
    if (mode != Scenario::ReadAuto && mode != Scenario::ReadSkipRead && mode != Scenario::ReadSkipAll) return false;
    conductor.readingMode = Scenario::ReadNormal;
    ClearInput();
    ReleaseModeButtons();
    return true;
}

void ScenarioScene::OnLeftButtonDown(Input::Point& point)
{
    // While the glossary box is open, the press is ignored; the release is what closes the box.
    if (TipsOpen()) return;
    // Ending a mode uses up the press, so the conductor does not also take it as an advance.
    EndModeOnClick();
    if (!InputAvailable()) return;
    conductor.OnLeftButtonDown(point);
    if (eventPictureClickLayout.visible != 0) eventPictureClickLayout.OnLeftButtonDown(point);
}

void ScenarioScene::OnLeftButtonUp(Input::Point& point)
{
    CloseTipsOnInput();
    if (!InputAvailable()) return;
    Objects::TextBox* box = CurrentTextBox();
    if (box != nullptr) {
        // A click on a glossary term opens its tip and uses up the click.
        if (const Objects::TipArea* area = box->HitTestTip(point)) {
            tipsBox.Show(area->tipName);
            ClearInput();
            return;
        }
        // A click on a closed window reopens it and is used up, unless the script hid the window,
        // it is invisible or the touch game runs.
        if (box->scriptHidden == 0 && box->visible != 0 && conductor.stateId != Scenario::StateSkinship &&
            box->openState == Objects::TextBoxClosed) {
            box->SetOpenState(Objects::TextBoxOpening);
            ClearInput();
            return;
        }
    }
    conductor.OnLeftButtonUp(point);
    if (eventPictureClickLayout.visible != 0) eventPictureClickLayout.OnLeftButtonUp(point);
}

void ScenarioScene::OnRightButtonDown(Input::Point& point)
{
    CloseTipsOnInput();
    // Checked twice, because closing the glossary box and ending a mode can each use up the press.
    if (!InputAvailable()) return;
    EndModeOnClick();
    if (!InputAvailable()) return;
    Objects::TextBox* box = CurrentTextBox();
    if (box != nullptr && box->scriptHidden == 0 && box->visible != 0 && conductor.stateId != Scenario::StateSkinship) {
        // A window that is opening or closing is left alone.
        if (box->openState == Objects::TextBoxOpen) box->SetOpenState(Objects::TextBoxClosing);
        else if (box->openState == Objects::TextBoxClosed) box->SetOpenState(Objects::TextBoxOpening);
    }
    // The conductor still gets the press after the window was toggled.
    conductor.OnRightButtonDown(point);
}

void ScenarioScene::OnRightButtonUp(Input::Point& point)
{
    // Releases skip the input check and are dropped only while the glossary box is open.
    if (!TipsOpen()) conductor.OnRightButtonUp(point);
}

void ScenarioScene::OnWheel(std::int32_t delta)
{
    CloseTipsOnInput();
    if (InputAvailable()) conductor.OnWheel(delta);
}

void ScenarioScene::OnMouseMove(Input::Point& point)
{
    if (TipsOpen()) return;
    conductor.OnMouseMove(point);
    if (eventPictureClickLayout.visible != 0) eventPictureClickLayout.OnMouseMove(point);
}

void ScenarioScene::OnKeyDown(int keyCode)
{
    CloseTipsOnInput();
    if (InputAvailable()) conductor.OnKeyDown(keyCode);
}

void ScenarioScene::OnKeyUp(int keyCode)
{
    if (!TipsOpen()) conductor.OnKeyUp(keyCode);
}

void ScenarioScene::OnClickLayoutPressed(Controls::Control*)
{
    // The deciding mark is set only when nothing is pending, so a button name already waiting is
    // kept.
    if (eventPictureClickLayout.visible != 0 && pendingButton.empty()) pendingButton = Objects::PendingButtonDeciding;
}

void ScenarioScene::OnClickLayoutClicked(Controls::Control*)
{
    // The click becomes tb_CGClick only if its press set the deciding mark and nothing, such as
    // Suspend or Update, cleared the mark since.
    if (eventPictureClickLayout.visible != 0 && pendingButton == Objects::PendingButtonDeciding)
        pendingButton = "tb_CGClick";
}

ZANDREL_REGISTER_SCENE(ScenarioScene);

}  // namespace Scenes
