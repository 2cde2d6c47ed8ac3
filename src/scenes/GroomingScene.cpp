/*
 * Runs the grooming minigame screen and its face gauge. The player picks a character set with a
 * numbered button, and SelectCharacter loads that set, places its default pose and resets the
 * gauge. Clicking a region raises or lowers the gauge level, shows an effect, switches the pose
 * and plays a voice. Each frame, Update picks a step from the pose name: idle checks and motion
 * replays in the default pose, a reaction step until the voice ends, or the clear or game-over
 * sequence once the level reaches the top or 0. OnGain reports the end of a voice through the
 * atomics voice and stateTime, which those steps read.
 */
#include "scenes/GroomingScene.h"

#include <algorithm>

#include "controls/Button.h"
#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "effects/EffectManager.h"
#include "effects/EffectSupport.h"
#include "effects/TouchEffects.h"
#include "input/MouseDecorater.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "objects/ObjectManager.h"
#include "platform/system/Clock.h"
#include "scenario/commands/StageCommands.h"
#include "scenes/ExtrasSupport.h"
#include "scenes/SceneManager.h"
#include "scenes/SceneRegistry.h"
#include "utility/Random.h"

namespace Scenes {
namespace {

// All voices on this screen use this sound type, so StopVoices can remove every one of them in a
// single call.
constexpr int VoiceType = 2;
constexpr int FirstStandingLayer = 3;   // "立ち絵左外"
constexpr int LastStandingLayer = 13;   // "立ち絵４"
constexpr int ClearPictureLayer = 15;   // "イベント上"
constexpr const char* BarBoard = "sp_grooming_bar";
constexpr const char* FaceMark = "sp_grooming_face";
constexpr const char* NamePlate = "sp_grooming_name";
constexpr const char* ClearSe = "S_se_007";
constexpr const char* GameOverSe = "S_se_013";
// Where a default bar would stand: the nine centres fill the gauge from 44 to 364.
constexpr int DefaultBarBottom = GroomingGauge::Margin + GroomingGauge::Spacing * GroomingGauge::TopLevel;

// Top-left texels of the name plate per button: five columns 20 apart, two rows.
struct PlateCell {
    int x;
    int y;
};
// Indexed by button number minus one: button 7 uses entry 6, the texel (220, 248).
constexpr PlateCell PlateCells[SpecialGroomingScene::ButtonCount] = {
    {200, 0}, {220, 0}, {240, 0}, {260, 0}, {280, 0}, {200, 248}, {220, 248}, {240, 248}, {260, 248}, {280, 248}};

Audio::SoundManager* Sound() { return Audio::SoundManager::GetInstance(); }

std::uint32_t Now() { return Platform::timeGetTime(); }

}  // namespace

// ---- gauge ----

GroomingGauge::~GroomingGauge() { layout.Finalize(); }

void GroomingGauge::BuildPositions()
{
    int bottom = DefaultBarBottom;
    if (auto* bar = dynamic_cast<Objects::BoardObject*>(layout.FindChild(BarBoard))) {
        // The lowest level's centre is the bar's lower edge (y plus height) minus Margin.
        bottom = bar->GetHeight() + static_cast<int>(bar->y) - Margin;
    } else {
        // Every game start and click reads a position: without the bar they are spread evenly.
        Debug::DebugManager::Log("GroomingGauge: no board sp_grooming_bar; the gauge uses default positions.\n");
    }
    positions.clear();
    // Index k lies Spacing pixels above index k-1, so y shrinks as the level rises; index 0 is the
    // bottom.
    for (int k = 0; k < Levels; ++k) positions.push_back(bottom - Spacing * k);
}

int GroomingGauge::Position(int atLevel) const
{
    // The level is clamped, so a level below 0 reads the bottom and one past the end reads the
    // top. With no positions the result is 0.
    if (positions.empty()) return 0;
    const int index = std::clamp(atLevel, 0, static_cast<int>(positions.size()) - 1);
    return positions[static_cast<std::size_t>(index)];
}

void GroomingGauge::StartGame(const std::string& faceIcon)
{
    // An empty icon name, or a name not found in the layout, leaves face null; Draw then hides
    // every face mark.
    face = faceIcon.empty() ? nullptr : dynamic_cast<Objects::BoardObject*>(layout.FindChild(faceIcon));
    level = StartLevel;
    faceY = Position(level);
    targetY = faceY;
}

void GroomingGauge::Glide()
{
    if (faceY == targetY) return;
    const int distance = targetY - faceY;
    // Moves GlideStep pixels per frame and snaps to the target once closer than one step, so it
    // never overshoots.
    if (std::abs(distance) < GlideStep) faceY = targetY;
    else faceY += distance > 0 ? GlideStep : -GlideStep;
}

void GroomingGauge::Draw()
{
    for (const auto& child : layout.children) {
        // Only children whose names contain FaceMark are toggled; the rest of the layout keeps its
        // visibility.
        if (child->name.find(FaceMark) == std::string::npos) continue;
        child->visible = child.get() == face ? 1 : 0;
    }
    // faceY is the face's centre, so its top is placed half its height higher.
    if (face != nullptr) face->y = static_cast<float>(faceY - face->GetHeight() / 2);
    layout.Draw();
}

// ---- screen ----

SpecialGroomingScene::~SpecialGroomingScene()
{
    // No report may reach a screen that is gone.
    if (Audio::SoundManager* sound = Sound()) sound->RemoveGainListener(*this);
}

void SpecialGroomingScene::Initialize()
{
    SetupCamera();
    gauge.layout.Load("SP_Grooming_Bar");
    gauge.layout.alpha = 255;
    gauge.layout.visible = 1;
    // BuildPositions needs the bar layout loaded first, because it looks for the bar board in it.
    gauge.BuildPositions();
    layout.Load("SP_Grooming");
    layout.alpha = 255;
    layout.visible = 1;
    BindSystemButtons();
    BindCharacterButtons();
    // LoadInfos must run before SelectFirstEnabledCharacter, whose SelectCharacter looks the set
    // up in infos.
    LoadInfos();
    state.clear();
    stateTime = 0;
    currentInfo = nullptr;
    voice = VoiceIdle;
    clearVoicePlayed = 0;
    // If no button is enabled, nothing is selected and currentInfo stays null.
    SelectFirstEnabledCharacter();
}

void SpecialGroomingScene::SelectFirstEnabledCharacter()
{
    for (int n = 1; n <= ButtonCount; ++n) {
        Controls::Button* button = FindButton(layout, NumberedName(ButtonFormat, n));
        if (button == nullptr || button->enabled == 0) continue;
        SelectCharacter(button);
        return;
    }
}

void SpecialGroomingScene::SelectCharacter(Controls::Control* button)
{
    int number = 0;
    // Only names that parse with ButtonFormat and number 1 to ButtonCount pass, which keeps the
    // PlateCells index in range.
    if (button == nullptr || !ReadNumberedName(button->name, ButtonFormat, number) || number < 1 ||
        number > ButtonCount)
        return;
    // A button without a set has nothing to play (such buttons are disabled; this guards a
    // call from elsewhere).
    if (FindInfo(button->name) == nullptr) {
        Debug::DebugManager::Log("SpecialGroomingScene: no set for " + button->name + ".\n");
        return;
    }
    const int index = number - 1;
    // Selects the clicked button and deselects every other numbered button.
    for (int n = 1; n <= ButtonCount; ++n)
        SetButtonSelected(FindButton(layout, NumberedName(ButtonFormat, n)), n - 1 == index);
    if (Objects::BoardObject* plate = FindBoard(layout, NamePlate); plate != nullptr && plate->board != nullptr)
        plate->board->SetSourcePosition(static_cast<float>(PlateCells[index].x), static_cast<float>(PlateCells[index].y));
    // The order matters: LoadCharacterSet sets currentInfo and the rows before ShowCharacters, the
    // gauge and the background read them.
    LoadCharacterSet(button->name);
    ClearStage();
    ShowCharacters(DefaultState, 0);
    gauge.StartGame(currentInfo->faceicon);
    SetBackground(currentInfo->background);
}

// ---- voices ----

std::vector<Objects::Character*> SpecialGroomingScene::StandingCharacters() const
{
    std::vector<Objects::Character*> characters;
    // Characters are gathered from every standing layer, both ends included.
    for (int layer = FirstStandingLayer; layer <= LastStandingLayer; ++layer) {
        std::vector<Objects::Object*> objects;
        objectManager.GetLayerObjects(layer, objects);
        for (Objects::Object* object : objects) {
            if (auto* character = dynamic_cast<Objects::Character*>(object)) characters.push_back(character);
        }
    }
    return characters;
}

void SpecialGroomingScene::StopVoices()
{
    Audio::SoundManager* sound = Sound();
    if (sound != nullptr) sound->RemoveType(VoiceType);
    for (Objects::Character* character : StandingCharacters()) {
        // Each character stops listening before the end report is sent to it.
        if (sound != nullptr) sound->RemoveGainListener(*character);
        // The end report closes the mouth.
        character->OnGain(0, -1);
    }
    voice = VoiceIdle;
}

void SpecialGroomingScene::ClearStage()
{
    StopVoices();
    for (int layer = FirstStandingLayer; layer <= LastStandingLayer; ++layer) objectManager.HideCharacters(layer, 0);
}

void SpecialGroomingScene::PlayVoice(const std::string& name)
{
    Audio::SoundManager* sound = Sound();
    // A voice that fails to load leaves the voice state unchanged, so the screen never waits for
    // it.
    if (sound == nullptr || !sound->Load(name, VoiceType)) return;
    // Marked as playing before the screen listens: an end reported at once is not missed.
    voice = VoicePlaying;
    sound->PlayType(VoiceType);
    sound->AddGainListener(name, *this);
}

void SpecialGroomingScene::AttachVoiceToLayer(const std::string& name, int layer)
{
    Scenario::SetCommand::AttachCharactersToVoice(objectManager, layer, name);
}

void SpecialGroomingScene::AttachVoiceToCharacterLayers(const std::string& name)
{
    for (int layer = FirstStandingLayer; layer <= LastStandingLayer; ++layer) AttachVoiceToLayer(name, layer);
}

void SpecialGroomingScene::PlayWaitVoice(int k)
{
    if (currentInfo == nullptr || k < 0 || k > 1) return;
    const std::string voice = currentInfo->waitvoice[k];
    if (voice.empty()) return;
    StopVoices();
    PlayVoice(voice);
    AttachVoiceToCharacterLayers(voice);
}

void SpecialGroomingScene::OnGain(int, int position)
{
    // Only an end report (position -1) counts, and only while a voice is playing; all other
    // reports are ignored.
    if (voice.load() != VoicePlaying || position != -1) return;
    // The time first: a frame that sees the end also sees when it came.
    stateTime = Now();
    std::int32_t playing = VoicePlaying;
    // The state moves from Playing to Ended only if nothing changed it in between, for example
    // StopVoices setting it back to idle.
    voice.compare_exchange_strong(playing, VoiceEnded);
}

// ---- frame ----

void SpecialGroomingScene::Update()
{
    layout.Update();
    objectManager.Update();
    // The state is a pose name. The default, clear and game-over poses each have their own step;
    // any other pose, such as a click reaction or an idle wait pose, runs ReactionStep.
    if (state == DefaultState) {
        IdleCheck();
        for (auto& placed : placedCharacters) UpdateMotions(*placed);
    } else if (state == ClearState) {
        ClearedStep();
    } else if (state == GameOverState) {
        GameOverStep();
    } else {
        ReactionStep();
    }
    gauge.layout.Update();
    // The face glides one step per frame towards the target the last click set.
    gauge.Glide();
}

void SpecialGroomingScene::IdleCheck()
{
    // Waits while a voice plays, and for IdleMilliseconds after the last state change or voice
    // end. Then one of the two wait poses is picked at random together with its matching wait
    // voice.
    if (voice.load() == VoicePlaying || Now() - stateTime.load() < IdleMilliseconds) return;
    const int k = Utility::rand() % 2;
    ClearStage();
    // A wait pose is not DefaultState, so the following frames run ReactionStep, which returns to
    // the default pose when the wait voice ends.
    ShowCharacters(WaitPoses[k], 1);
    PlayWaitVoice(k);
}

void SpecialGroomingScene::ReactionStep()
{
    // Read once: an end reported after this waits for the next frame, whole.
    const std::int32_t seen = voice.load();
    if (seen == VoicePlaying) return;
    if (seen == VoiceEnded) {
        ClearStage();  // the voice goes idle
        ShowCharacters(DefaultState, 0);
    }
    // The level checks run on every frame without a playing voice, including the frame that just
    // returned to the default pose.
    if (gauge.level >= GroomingGauge::TopLevel) {
        EnterClear();
    } else if (gauge.level <= 0) {
        EnterGameOver();
    } else if (activeClicks.empty()) {
        // The cycle is over: every region can be clicked again.
        activeClicks.swap(usedClicks);
    }
}

void SpecialGroomingScene::ClearedStep()
{
    // Waits EndDelayMilliseconds after entering the clear state, then plays the clear voice once.
    if (Now() - stateTime.load() < EndDelayMilliseconds || clearVoicePlayed == 1) return;
    if (currentInfo != nullptr) PlayVoice(currentInfo->clearvoice);
    // Also without a voice: clicks restart from now on.
    clearVoicePlayed = 1;
}

void SpecialGroomingScene::GameOverStep()
{
    const std::int32_t seen = voice.load();
    // The game-over voice has ended: the default pose comes back, which also resets state, and the
    // gauge restarts.
    if (seen == VoiceEnded) {
        ClearStage();  // the voice goes idle
        ShowCharacters(DefaultState, 0);
        gauge.StartGame(currentInfo != nullptr ? currentInfo->faceicon : std::string());
        return;
    }
    // After the delay, the game-over pose and voice start; when the voice ends, the branch above
    // runs.
    if (seen == VoicePlaying || Now() - stateTime.load() < EndDelayMilliseconds) return;
    ClearStage();
    ShowCharacters(GameOverState, 1);
    if (currentInfo == nullptr) return;
    PlayVoice(currentInfo->gameovervoice);
    AttachVoiceToCharacterLayers(currentInfo->gameovervoice);
}

void SpecialGroomingScene::EnterClear()
{
    state = ClearState;
    clearVoicePlayed = 0;
    Effects::PlaySoundEffect(ClearSe);
    stateTime = Now();
    if (currentInfo == nullptr) return;
    Scenario::SetCommand placer;
    // The clear picture goes on its own layer, and Restart fades event images out of that layer.
    placer.PlaceEventImage(currentInfo->cleargraphic, ClearPictureLayer, nullptr, &objectManager);
}

void SpecialGroomingScene::EnterGameOver()
{
    state = GameOverState;
    Effects::PlaySoundEffect(GameOverSe);
    stateTime = Now();
}

void SpecialGroomingScene::Restart()
{
    objectManager.FadeOutEventImages(ClearPictureLayer);
    ClearStage();
    ShowCharacters(DefaultState, 0);
    clearVoicePlayed = 0;
    gauge.StartGame(currentInfo != nullptr ? currentInfo->faceicon : std::string());
}

// ---- clicks ----

GroomingClick* SpecialGroomingScene::FindClick(const Input::Point& point)
{
    for (auto& region : activeClicks) {
        if (region->Contains(point)) return region.get();
    }
    return nullptr;
}

void SpecialGroomingScene::OnClick(const GroomingClick& clicked, const Input::Point& point)
{
    // The region moves to the used list below; work on a copy.
    const GroomingClick region = clicked;
    const bool good = region.good == 1;
    // A good region adds its point to the level and a bad one subtracts it. Level 4 with point 2
    // gives 6 or 2, which is then clamped to 0..TopLevel.
    const int moved = good ? gauge.level + region.point : gauge.level - region.point;
    gauge.level = std::clamp(moved, 0, GroomingGauge::TopLevel);
    // Only the target changes here; Glide brings the face there over the following frames.
    gauge.targetY = gauge.Position(gauge.level);
    ShowClickEffect(good ? "Good" : "Bad", point);
    ClearStage();
    ShowCharacters(region.status, 1);
    PlayVoice(region.voice);
    AttachVoiceToCharacterLayers(region.voice);
    // The region is found by the original's address, because region is a copy.
    const auto at = std::find_if(activeClicks.begin(), activeClicks.end(),
                                 [&clicked](const std::unique_ptr<GroomingClick>& r) { return r.get() == &clicked; });
    // Moving the region to usedClicks keeps it from being clicked again until the cycle ends.
    if (at != activeClicks.end()) {
        usedClicks.push_back(std::move(*at));
        activeClicks.erase(at);
    }
}

void SpecialGroomingScene::ShowClickEffect(const std::string& kind, const Input::Point& point)
{
    auto effect = std::make_unique<Effects::GroomingEffect>();
    effect->name = "グルーミング";
    effect->position = "エフェクト上";
    effect->argument = kind;
    effect->pointX = point.x;
    effect->pointY = point.y;
    effect->Initialize();
    auto* effects = Effects::EffectManager::GetInstance();
    // The manager takes the effect only if AddToLayer succeeds; otherwise the effect is finalized
    // and then deleted by the unique_ptr.
    if (effects == nullptr || !effects->AddToLayer(effect.get(), objectManager)) {
        effect->Finalize();
        return;
    }
    effect.release();
}

// Regions accept clicks when no voice is playing, and in the default pose even while one plays.
bool SpecialGroomingScene::RegionsOpen() const { return voice.load() != VoicePlaying || state == DefaultState; }

// ---- input ----

void SpecialGroomingScene::OnLeftButtonDown(Input::Point& point)
{
    // In the clear state a press only restarts, and only after ClearedStep has run its voice step.
    if (state == ClearState) {
        if (clearVoicePlayed == 1) Restart();
        return;
    }
    layout.OnLeftButtonDown(point);
    // Clicks are blocked for the whole game-over sequence.
    if (!RegionsOpen() || state == GameOverState) return;
    if (GroomingClick* region = FindClick(point)) {
        OnClick(*region, point);
        if (auto* cursor = Input::MouseDecorater::GetInstance()) cursor->SetKind(Input::Hand);
    }
}

void SpecialGroomingScene::OnLeftButtonUp(Input::Point& point)
{
    // In the clear state the layout gets no release either, since it got no press.
    if (state != ClearState) layout.OnLeftButtonUp(point);
}

void SpecialGroomingScene::OnRightButtonDown(Input::Point& point)
{
    if (state == ClearState) {
        if (clearVoicePlayed == 1) Restart();
        return;
    }
    layout.OnRightButtonDown(point);
}

void SpecialGroomingScene::OnRightButtonUp(Input::Point& point)
{
    if (state != ClearState) Scene::OnRightButtonUp(point);
}

void SpecialGroomingScene::OnMouseMove(Input::Point& point)
{
    if (state == ClearState) return;
    layout.OnMouseMove(point);
    if (!RegionsOpen() || state == GameOverState) return;
    if (auto* cursor = Input::MouseDecorater::GetInstance())
        cursor->SetKind(FindClick(point) != nullptr ? Input::Hand : Input::Arrow);
}

void SpecialGroomingScene::Back(Controls::Control*)
{
    StopVoices();
    if (SceneManager* manager = SceneManager::GetInstance()) manager->ReturnToCaller(this);
}

void SpecialGroomingScene::Render()
{
    objectManager.Draw();
    // In the clear state only the objects are drawn; the layout and the gauge are left out.
    if (state == ClearState) return;
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
    gauge.Draw();
}

void SpecialGroomingScene::Finalize()
{
    Audio::SoundManager* sound = Sound();
    // The same unhooking as in StopVoices and the destructor, so no gain report arrives after the
    // lists below are freed.
    if (sound != nullptr) sound->RemoveGainListener(*this);
    for (Objects::Character* character : StandingCharacters()) {
        if (sound != nullptr) sound->RemoveGainListener(*character);
        character->OnGain(0, -1);
    }
    currentInfo = nullptr;
    // placedCharacters point into characterRows, so they are cleared first.
    placedCharacters.clear();
    characterRows.clear();
    activeClicks.clear();
    usedClicks.clear();
    infos.clear();
    // face points into the gauge layout and is dropped before that layout is finalized.
    gauge.face = nullptr;
    gauge.layout.Finalize();
    Scene::Finalize();
}

ZANDREL_REGISTER_SCENE(SpecialGroomingScene);

}  // namespace Scenes
