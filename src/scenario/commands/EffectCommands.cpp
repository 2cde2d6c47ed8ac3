/*
 * The stage tags camera, clear, effect, eventgraphic, eventgraphicend and skinship, each
 * registered by ZANDREL_COMMAND and each returning the state the conductor enters next. Camera and
 * eventgraphic do nothing while jumping, and camera also inside a select item; clear, effect and
 * skinship act only when StageGateOpen allows. Clear dispatches on its target to helpers that mark
 * objects on the chosen layers to fade out and be deleted, bound how many may be leaving, stop
 * animations, fade or drop sounds, or remove effects, and afterwards it deletes whatever is
 * marked. Fade lengths are the fadetime in milliseconds divided by the game's frames per second.
 */
#include "scenario/commands/EffectCommands.h"

#include <algorithm>
#include <cstdint>

#include "audio/SoundManager.h"
#include "controls/Accessory.h"
#include "debug/DebugManager.h"
#include "drawing/Camera.h"
#include "drawing/DirectXGraphics.h"
#include "effects/EffectManager.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "objects/LayoutObject.h"
#include "objects/ObjectManager.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/ScenarioScene.h"
#include "scenario/SkinshipState.h"
#include "scenario/commands/StageCommands.h"
#include "setting/SettingManager.h"
#include "utility/Saturate.h"
#include "utility/SharedConstants.h"
#include "variable/PlayData.h"
#include "variable/Preference.h"
#include "variable/SystemVariableManager.h"

namespace Scenario {

// The shake effects that the effect command skips while the reader is skipping.
const std::array<std::string_view, 4> ShakeEffectNames = {"画面振動", "キャラ一回振動", "キャラ振動", "キャラ1回振動縦"};

namespace {

constexpr int SoundBgm = 0;
constexpr int SoundSe = 1;
constexpr int SoundVoice = 2;
// ClearAll empties layers 0 to 20 and leaves this layer and any above it.
constexpr int LayerFront = 21;  // "最前面": what "clear all" leaves

// Both skip modes count; sounds are then removed at once instead of faded.
bool Skipping(int mode) { return mode == ReadSkipRead || mode == ReadSkipAll; }

// A per-frame fade step: the whole quotient, but never 0, which would leave the object standing
// in its leaving state for ever.
int FadeStep(int alpha, int frames) { return std::max(alpha / frames, 1); }

// Runs after each recognised clear target, so objects marked during the clear are removed in the
// same command.
void RunMarkedDeletions(IScenarioScene& scene)
{
    if (Objects::ObjectManager* objects = scene.GetObjectManager()) objects->DeleteMarkedObjects();
}

}  // namespace

// ---- camera ----

int CameraCommand::Execute(IScenarioScene* scene, Element& element)
{
    if (scene == nullptr) return StatePlaying;
    const ScenarioConductor* conductor = scene->GetConductor();
    // A jump or a select item leaves the camera where it is.
    if (conductor == nullptr || conductor->readingMode == ReadJump || conductor->insideSelectItem) return StatePlaying;
    const std::string action = element.GetAttribute("action");
    if (action.empty()) {
        Debug::DebugManager::Log("<camera>：actionの指定が必要です。");
        return StatePlaying;
    }
    const int x = ScanDecimal(element.GetAttribute("x"));
    const int y = ScanDecimal(element.GetAttribute("y"));
    // Read as "1.5" whatever the process locale says a decimal mark is.
    const std::string scaleText = element.GetAttribute("scale");
    const float scale = Utility::SaturateCast<float>(ScanReal(scaleText));
    const std::string speedText = element.GetAttribute("speed");
    // Only reset may omit speed; it then runs with the frame count that ScanDecimal gives for an
    // empty text.
    if (action != "reset" && speedText.empty()) {
        Debug::DebugManager::Log("<camera>：speedの指定が必要です。");
        return StatePlaying;
    }
    const int frames = ScanDecimal(speedText);
    Drawing::MovableCamera* camera = scene->GetStageCamera();
    if (camera == nullptr) return StatePlaying;
    if (action == "move") {
        const Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
        const int width = graphics != nullptr ? graphics->gameWidth : 0;
        const int height = graphics != nullptr ? graphics->gameHeight : 0;
        // The given point becomes the centre of the view: with a game width of 1280, x = 640 moves
        // the left edge to 0. The 64-bit subtraction cannot overflow, and SaturateCast clamps the
        // result into int. Without graphics the width and height are 0, so x and y are used
        // unchanged.
        camera->MoveTo(Utility::SaturateCast<int>(std::int64_t{x} - width / 2),
                       Utility::SaturateCast<int>(std::int64_t{y} - height / 2), frames);
    } else if (action == "zoom") {
        // A factor of 0 (also a missing or unreadable one) would leave no view of the stage at all.
        if (!camera->ZoomTo(scale, frames))
            Debug::DebugManager::Log("<camera>：scaleの値が不正です。(" + scaleText + ")");
    } else if (action == "reset") {
        camera->Restore(frames);
    } else {
        Debug::DebugManager::Log("<action>：不明なactionです。(" + action + ")");
    }
    return StatePlaying;
}

// ---- clear ----

std::vector<int> ClearCommand::CollectLayers(const std::string& argument)
{
    // all yields every layer from 0 to LayerCount - 1; any other argument goes through
    // FindLayerIndex, and a result of LayerCount or more is logged and gives an empty list, so
    // nothing is cleared.
    std::vector<int> layers;
    if (argument == "all") {
        for (int layer = 0; layer < LayerCount; ++layer) layers.push_back(layer);
        return layers;
    }
    const int layer = FindLayerIndex(argument);
    if (layer < LayerCount) layers.push_back(layer);
    else Debug::DebugManager::Log("<clear>：無効なpositionです。(" + argument + ")");
    return layers;
}

void ClearCommand::ClearObjects(Objects::ObjectManager& objects, const std::vector<int>& layers, int mode,
                                int fadeFrames)
{
    // When FinishesAtOnce holds for the mode, objects drop to alpha 0 now; otherwise they get a
    // per-frame fade step.
    const bool atOnce = FinishesAtOnce(mode);
    for (int layer : layers) {
        std::vector<Objects::Object*> list;
        objects.GetLayerObjects(layer, list);
        for (Objects::Object* object : list) {
            // Layers 0 and 1 hold backgrounds, 3 to 13 and 17 and 18 characters, 14 and 15 event
            // pictures; other layers, and objects of another type on these layers, are left alone.
            if (layer <= 1) {
                auto* background = dynamic_cast<Objects::Background*>(object);
                if (background == nullptr) continue;
                background->fadeState = Objects::BackgroundFadingOutDelete;
                if (atOnce) {
                    background->alpha = 0;
                    background->Update();
                } else {
                    // With no frames the step is 255, one frame. Alpha 255 over 30 frames gives 8
                    // per frame; alpha 10 over 30 frames gives a quotient of 0, raised to 1.
                    background->fadeStep = fadeFrames <= 0 ? 255 : FadeStep(background->alpha, fadeFrames);
                }
            } else if ((layer >= 3 && layer <= 13) || layer == 17 || layer == 18) {
                auto* character = dynamic_cast<Objects::Character*>(object);
                if (character == nullptr) continue;
                character->state = Objects::CharacterFadingOutDelete;
                if (atOnce) {
                    character->alpha = 0;
                    character->Update();
                } else {
                    const int step = fadeFrames <= 0 ? 255 : FadeStep(character->alpha, fadeFrames);
                    // A step of 255, from no frames or from alpha 255 over a single frame, becomes
                    // 10 for characters, so alpha 255 takes 26 frames to fade.
                    character->fadeStep = fadeFrames <= 0 || step == 255 ? 10 : step;
                }
            } else if (layer == 14 || layer == 15) {
                auto* picture = dynamic_cast<Objects::EventImage*>(object);
                if (picture == nullptr) continue;
                picture->fadeState = Objects::EventImageFadingOutDelete;
                if (atOnce) {
                    picture->SetBoardAlpha(0);
                    picture->fadeStep = 255;
                } else {
                    const int step = fadeFrames <= 0 ? 255 : FadeStep(picture->BoardAlpha(), fadeFrames);
                    // Event pictures use 16 instead of 10 in the same case, which makes alpha 255
                    // take 16 frames.
                    picture->fadeStep = fadeFrames <= 0 || step == 255 ? 16 : step;
                }
            }
        }
        // A clear in a loop would otherwise keep one more set fading per pass.
        if (layer <= 1) objects.BoundLeaving<Objects::Background>(layer);
        else if ((layer >= 3 && layer <= 13) || layer == 17 || layer == 18)
            objects.BoundLeaving<Objects::Character>(layer);
        else if (layer == 14 || layer == 15)
            objects.BoundLeaving<Objects::EventImage>(layer);
    }
}

void ClearCommand::ClearAccessories(Objects::ObjectManager& objects, const std::vector<int>& layers, int mode,
                                    int fadeFrames)
{
    for (int layer : layers) {
        std::vector<Objects::Object*> list;
        objects.GetLayerObjects(layer, list);
        for (Objects::Object* object : list) {
            auto* accessory = dynamic_cast<Controls::Accessory*>(object);
            if (accessory == nullptr) continue;
            accessory->fadeMode = Controls::AccessoryFadingOutDelete;
            // Accessories follow the same rule as the other objects, with 16 as the step that
            // replaces 255.
            if (FinishesAtOnce(mode)) {
                accessory->alpha = 0;
                accessory->fadeStep = 255;
            } else {
                const int step = fadeFrames < 1 ? 255 : FadeStep(accessory->alpha, fadeFrames);
                accessory->fadeStep = fadeFrames < 1 || step == 255 ? 16 : step;
            }
        }
        // The bound is applied on every listed layer, including layers that held no accessory.
        objects.BoundLeaving<Controls::Accessory>(layer);
    }
}

void ClearCommand::StopAnimations(Objects::ObjectManager& objects, const std::vector<int>& layers)
{
    for (int layer : layers) {
        std::vector<Objects::Object*> list;
        objects.GetLayerObjects(layer, list);
        for (Objects::Object* object : list) {
            // Characters stop their own animations; an accessory's animations are stopped and
            // hidden one by one; any other object is untouched.
            if (auto* character = dynamic_cast<Objects::Character*>(object)) {
                character->StopAnimations();
            } else if (auto* accessory = dynamic_cast<Controls::Accessory*>(object)) {
                for (auto& animation : accessory->animations) {
                    animation->playMode = Objects::Animation::Stopped;
                    animation->visible = 0;
                }
            }
        }
    }
}

void ClearCommand::ClearBgm(int mode, int fadeTime)
{
    Audio::SoundManager* sounds = Audio::SoundManager::GetInstance();
    if (sounds == nullptr) return;
    // Skipping drops the background music at once; otherwise it fades over fadeTime milliseconds,
    // with a negative time treated as 0.
    if (Skipping(mode)) sounds->RemoveType(SoundBgm);
    else sounds->FadeOutType(SoundBgm, static_cast<std::uint32_t>(std::max(fadeTime, 0)));
}

void ClearCommand::ClearSe(const std::string& soundName, int mode, int fadeTime)
{
    Audio::SoundManager* sounds = Audio::SoundManager::GetInstance();
    if (sounds == nullptr) return;
    const auto milliseconds = static_cast<std::uint32_t>(std::max(fadeTime, 0));
    if (Skipping(mode)) {
        // An empty argument acts on every sound effect; otherwise only on the sound of that name.
        if (soundName.empty()) sounds->RemoveType(SoundSe);
        else sounds->Remove(soundName);
    } else {
        if (soundName.empty()) sounds->FadeOutType(SoundSe, milliseconds);
        else sounds->FadeOut(soundName, milliseconds);
    }
}

void ClearCommand::ClearEffects(Objects::ObjectManager& objects, const std::string& effectName)
{
    Effects::EffectManager* effects = Effects::EffectManager::GetInstance();
    if (effects == nullptr) return;
    if (effectName.empty()) {
        effects->RemoveAll(objects);
        return;
    }
    // A name that is missing, or that names an object which is not an effect, removes nothing.
    if (auto* effect = dynamic_cast<Effects::Effect*>(objects.FindObjectInAllLayers(effectName)))
        effects->RemoveEffect(effect);
}

void ClearCommand::ClearAll(IScenarioScene& scene, Objects::ObjectManager& objects)
{
    // Voices fade over 100 ms, while music and sound effects keep playing.
    if (Audio::SoundManager* sounds = Audio::SoundManager::GetInstance()) sounds->FadeOutType(SoundVoice, 100);
    // Effects go through their manager first: the boards they placed go with them, once.
    if (Effects::EffectManager* effects = Effects::EffectManager::GetInstance()) {
        for (int layer = 0; layer < LayerFront; ++layer) {
            std::vector<Objects::Object*> list;
            objects.GetLayerObjects(layer, list);
            for (Objects::Object* object : list) {
                if (!objects.Holds(object)) continue;  // went with an effect removed before it
                // Only the effect's own layer removes it, so an effect that also appears in
                // another layer's list is not removed a second time.
                if (auto* effect = dynamic_cast<Effects::Effect*>(object); effect != nullptr && effect->layer == layer)
                    effects->RemoveEffect(effect);
            }
        }
    }
    // Everything still on layers 0 to 20 is deleted, including the boards and objects no effect
    // owned.
    objects.DeleteLayers(0, LayerFront - 1);
    // The current message window is hidden as well, as the textbox target does.
    if (IStoryWindow* window = scene.GetCurrentTextBox()) window->HideForScript();
}

int ClearCommand::Execute(IScenarioScene* scene, Element& element)
{
    if (scene == nullptr) return StatePlaying;
    if (!StageGateOpen(scene)) return StatePlaying;
    const ScenarioConductor* conductor = scene->GetConductor();
    const std::string target = element.GetAttribute("target");
    if (target.empty()) {
        Debug::DebugManager::Log("<clear>：targetの指定が必要です。");
        return StatePlaying;
    }
    const std::string argument = element.GetAttribute("argument");
    const int fadeTime = ScanDecimal(element.GetAttribute("fadetime"));
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    // Without settings, or at 0 fps, fadeFrames is 0, which the helpers turn into their fastest
    // fade; fadetime 1000 at 60 fps gives 16 frames.
    const int fps = settings != nullptr ? settings->system.gameFps : 0;
    // Content is paced by this quotient of milliseconds by frames per second.
    const int fadeFrames = fps > 0 ? fadeTime / fps : 0;
    const int mode = conductor->readingMode;
    Objects::ObjectManager* objects = scene->GetObjectManager();

    // bgm and se are timed by fadeTime in milliseconds; the layer targets use fadeFrames.
    if (target == "all") {
        if (objects != nullptr) ClearAll(*scene, *objects);
    } else if (target == "object") {
        if (objects != nullptr) ClearObjects(*objects, CollectLayers(argument), mode, fadeFrames);
    } else if (target == "accessory") {
        if (objects != nullptr) ClearAccessories(*objects, CollectLayers(argument), mode, fadeFrames);
    } else if (target == "animation") {
        if (objects != nullptr) StopAnimations(*objects, CollectLayers(argument));
    } else if (target == "bgm") {
        ClearBgm(mode, fadeTime);
    } else if (target == "se") {
        ClearSe(argument, mode, fadeTime);
    } else if (target == "textbox") {
        if (IStoryWindow* window = scene->GetCurrentTextBox()) window->HideForScript();
    } else if (target == "effect") {
        if (objects != nullptr) ClearEffects(*objects, argument);
    } else {
        Debug::DebugManager::Log("<clear>：無効なtargetが指定されました。(" + target + ")");
        // An unknown target returns before the marked objects are deleted.
        return StatePlaying;
    }
    RunMarkedDeletions(*scene);
    return StatePlaying;
}

// ---- effect ----

int EffectCommand::Execute(IScenarioScene* scene, Element& element)
{
    if (scene == nullptr) return StatePlaying;
    const std::string name = element.GetAttribute("name");
    // An effect without a name is dropped before the stage gate is even consulted.
    if (name.empty()) return StatePlaying;
    if (!StageGateOpen(scene)) return StatePlaying;
    const ScenarioConductor* conductor = scene->GetConductor();
    // A shake is not played while skipping; other effects still run.
    if (Skipping(conductor->readingMode) &&
        std::find(ShakeEffectNames.begin(), ShakeEffectNames.end(), name) != ShakeEffectNames.end())
        return StatePlaying;
    Effects::EffectManager* effects = Effects::EffectManager::GetInstance();
    Objects::ObjectManager* objects = scene->GetObjectManager();
    if (effects == nullptr || objects == nullptr) return StatePlaying;
    const bool transition = Effects::EffectManager::IsTransitionName(name);
    if (transition && effects->currentTransition != nullptr) return StatePlaying;  // one at a time

    // An unknown name, or an effect no layer takes, starts nothing.
    Effects::Effect* effect =
        effects->CreateAndPlace(name, element.GetAttribute("argument"), element.GetAttribute("position"), *objects);
    // A non-transition effect, once placed, lets the story go on. A transition is recorded as the
    // current one, the window stops taking input, and the conductor waits in StateEffectWait.
    if (effect == nullptr || !transition) return StatePlaying;
    effects->currentTransition = effect;
    if (IStoryWindow* window = scene->GetCurrentTextBox()) window->SetInputOff(1);
    return StateEffectWait;
}

// ---- event pictures ----

int EventGraphicCommand::Execute(IScenarioScene* scene, Element& element)
{
    if (scene == nullptr) return StatePlaying;
    const ScenarioConductor* conductor = scene->GetConductor();
    // A jump does not open event pictures.
    if (conductor == nullptr || conductor->readingMode == ReadJump) return StatePlaying;
    const std::string name = element.GetAttribute("name");
    if (name.empty()) {
        Debug::DebugManager::Log("<eventgraphic>：nameの指定が必要です。");
        return StatePlaying;
    }
    const int page = ScanDecimal(element.GetAttribute("display"));
    // The play data keeps the picture's name; an existing system variable of that name is set to 1
    // only when it is 0, so a nonzero value is kept.
    if (auto* playData = Variable::PlayData::GetInstance()) playData->eventgraphic = name;
    if (auto* system = Variable::SystemVariableManager::GetInstance(); system != nullptr && system->Exists(name)) {
        if (system->GetValue(name) == 0) system->Set(name, 1);
    }
    // The click layout is shown fully opaque for as long as the picture is open.
    if (Objects::LayoutObject* click = scene->GetEventPictureClickLayout()) {
        click->visible = 1;
        click->alpha = 255;
    }
    // The display attribute gives the page to show.
    scene->SetEventPicturePage(page);
    return StatePlaying;
}

int EventGraphicEndCommand::Execute(IScenarioScene* scene, Element&)
{
    if (scene == nullptr) return StatePlaying;
    if (Objects::LayoutObject* click = scene->GetEventPictureClickLayout()) {
        click->visible = 0;
        click->alpha = 0;
    }
    // Page 0 and an empty play-data name undo what eventgraphic set.
    scene->SetEventPicturePage(0);
    if (auto* playData = Variable::PlayData::GetInstance()) playData->eventgraphic.clear();
    return StatePlaying;
}

// ---- touch game ----

int SkinshipCommand::Execute(IScenarioScene* scene, Element& element)
{
    if (scene == nullptr) return StatePlaying;
    if (!StageGateOpen(scene)) return StatePlaying;
    ScenarioConductor* conductor = scene->GetConductor();
    const std::string name = element.GetAttribute("name");
    if (name.empty()) {
        Debug::DebugManager::Log("<skinship>：nameの指定が必要です。");
        return StatePlaying;
    }
    // An existing touch-game state is reused; otherwise a new one is made and the conductor takes
    // ownership of it.
    auto* state = dynamic_cast<SkinshipState*>(conductor->State(StateSkinship));
    if (state == nullptr) {
        auto made = std::make_unique<SkinshipState>();
        state = made.get();
        conductor->SetState(StateSkinship, std::move(made));
    }
    state->areaSetName = name;
    // Only the exact text off turns the no-thank-you option off; any other value, or none, leaves
    // it on.
    state->noThankYou = element.GetAttribute("nothankyou") == "off" ? 0 : 1;
    const Variable::Preference* preference = Variable::Preference::GetInstance();
    // As at a choice, a preference to stop at choices or a running jump returns the reader to
    // normal mode and releases the window's mode buttons.
    if ((preference != nullptr && preference->selectstop != 0) || conductor->readingMode == ReadJump) {
        conductor->readingMode = ReadNormal;
        if (IStoryWindow* window = scene->GetCurrentTextBox()) window->ReleaseModeButtons();
    }
    // The touch game starts even when the reading mode is left as it was.
    return StateSkinship;
}

ZANDREL_COMMAND("camera", CameraCommand);
ZANDREL_COMMAND("clear", ClearCommand);
ZANDREL_COMMAND("effect", EffectCommand);
ZANDREL_COMMAND("eventgraphic", EventGraphicCommand);
ZANDREL_COMMAND("eventgraphicend", EventGraphicEndCommand);
ZANDREL_COMMAND("skinship", SkinshipCommand);

}  // namespace Scenario
