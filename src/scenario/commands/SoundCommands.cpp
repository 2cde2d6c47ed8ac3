/*
 * Starts voices, music, sound effects and movies from tags through the sound manager. A voice goes
 * to the monologue window when no object is named and that window is current, and otherwise to the
 * dialogue window, which is opened when needed. The window keeps the voice's name and a voiceEnded
 * flag; the flag is set to 1 whenever no voice will play, so the window need not wait for one.
 * Voice and music tags are ignored when ModeAgreesWithSelectItem is false, and so is a sound
 * effect while the story screen runs.
 */
#include "scenario/commands/SoundCommands.h"

#include <vector>

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "debug/DebugManager.h"
#include "objects/ObjectManager.h"
#include "utility/SharedConstants.h"
#include "utility/TextUtility.h"
#include "windows/TextBox.h"

namespace Scenario {
namespace {

// Binds the window to the voice and starts it once. The window waits for the voice from before
// it is bound, so that an end reported at once by the sound thread is not lost.
void PlayVoiceInWindow(Audio::SoundManager& sounds, const std::string& voiceName, Objects::TextBox* window)
{
    if (window != nullptr) {
        window->voiceEnded = 0;
        sounds.AddGainListener(voiceName, *window);
    }
    sounds.Play(voiceName, 0);
}

}  // namespace

// When the first load fails but the name is already loaded, the old sound is removed and loaded
// again, so the voice is read afresh. The result is false when there is no sound manager, or when
// the name is neither loadable nor already loaded.
bool LoadVoiceAfresh(const std::string& voiceName)
{
    Audio::SoundManager* sounds = Audio::SoundManager::GetInstance();
    if (sounds == nullptr) return false;
    if (sounds->Load(voiceName, Audio::SoundTypeVoice)) return true;
    if (!sounds->IsLoaded(voiceName)) return false;
    sounds->Remove(voiceName);
    return sounds->Load(voiceName, Audio::SoundTypeVoice);
}

int VoiceCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || !ModeAgreesWithSelectItem(*conductor)) return StatePlaying;
    const std::string voiceName = element.GetAttribute("name");
    if (voiceName.empty()) {
        Debug::DebugManager::Log("<voice>：nameの指定が必要です。");
        return StatePlaying;
    }
    const std::string targets = element.GetAttribute("object");
    Audio::SoundManager* sounds = Audio::SoundManager::GetInstance();

    if (targets.empty() && scene->CurrentTextBoxName() == MonologueWindow) {
        conductor->pageEnded = false;
        Objects::TextBox* window = CurrentWindow(*scene);
        if (IsSkipMode(*conductor) || sounds == nullptr || !LoadVoiceAfresh(voiceName)) {
            if (window != nullptr) window->voiceEnded = 1;
            return StatePlaying;
        }
        if (window != nullptr) window->voiceName = voiceName;
        PlayVoiceInWindow(*sounds, voiceName, window);
        return StatePlaying;
    }

    // Opening the dialogue window makes the script wait for it (StateTextBoxWait), and each later
    // return keeps that result.
    const int result = OpenDialogueWindow(*scene) ? StateTextBoxWait : StatePlaying;
    Objects::TextBox* dialogue = scene->FindTextBox(DialogueWindow);
    conductor->pageEnded = false;
    if (dialogue != nullptr) dialogue->voiceName = voiceName;
    if (IsSkipMode(*conductor) || sounds == nullptr || !LoadVoiceAfresh(voiceName)) {
        if (dialogue != nullptr) dialogue->voiceEnded = 1;
        return result;
    }
    // Each layer named in "object", split at spaces and commas, is bound to the voice for lip
    // sync.
    if (Objects::ObjectManager* objects = scene->GetObjectManager()) {
        std::vector<std::string> layers;
        Utility::Split(layers, targets, " ,");
        for (const std::string& layer : layers) objects->AttachLayerToVoice(layer, voiceName);
    }
    PlayVoiceInWindow(*sounds, voiceName, dialogue);
    // A character a delayed "set" places later joins the lip sync of this voice.
    for (auto& waiting : conductor->executor.WaitingCommands()) {
        if (!waiting.element || waiting.element->tag != "set") continue;
        waiting.element->SetAttribute(std::string(VoiceAttributeKeys::VoiceFile), voiceName);
        waiting.element->SetAttribute(std::string(VoiceAttributeKeys::VoiceTarget), targets);
    }
    return result;
}

// A name loads the music and plays it with 1, the value "se" passes for a looping sound. Without a
// name, "state" pauses or resumes all music, and any other state does nothing.
int BgmCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    Audio::SoundManager* sounds = Audio::SoundManager::GetInstance();
    if (conductor == nullptr || sounds == nullptr || !ModeAgreesWithSelectItem(*conductor)) return StatePlaying;
    const std::string music = element.GetAttribute("name");
    if (!music.empty()) {
        sounds->Load(music, Audio::SoundTypeBgm);
        sounds->Play(music, 1);
        return StatePlaying;
    }
    const std::string state = element.GetAttribute("state");
    if (state == "pause") {
        sounds->PauseType(Audio::SoundTypeBgm);
    } else if (state == "resume") {
        sounds->PlayType(Audio::SoundTypeBgm);
    }
    return StatePlaying;
}

int SeCommand::Execute(IScenarioScene* scene, Element& element)
{
    Audio::SoundManager* sounds = Audio::SoundManager::GetInstance();
    if (sounds == nullptr) return StatePlaying;
    // Outside the story screen the effect plays whatever the mode.
    if (ScenarioConductor* conductor = ConductorOf(scene)) {
        if (!ModeAgreesWithSelectItem(*conductor) || IsSkipMode(*conductor)) return StatePlaying;
    }
    const std::string effect = element.GetAttribute("name");
    if (effect.empty()) return StatePlaying;
    sounds->Load(effect, Audio::SoundTypeSe);
    // "loop" set to "on" passes 1, and anything else passes 0.
    sounds->Play(effect, element.GetAttribute("loop") == "on" ? 1 : 0);
    return StatePlaying;
}

// Movies are left out in jump mode. Otherwise the scene opens the movie, every sound fades, and
// the script waits on the scene.
int MovieCommand::Execute(IScenarioScene* scene, Element& element)
{
    ScenarioConductor* conductor = ConductorOf(scene);
    if (conductor == nullptr || InJumpMode(*conductor)) return StatePlaying;
    const std::string movie = element.GetAttribute("file");
    if (movie.empty()) {
        Debug::DebugManager::Log("<movie>：fileの指定が必要です。");
        return StatePlaying;
    }
    scene->OpenMovie(movie);
    FadeOutAllSounds();
    return StateSceneWait;
}

ZANDREL_COMMAND("voice", VoiceCommand);
ZANDREL_COMMAND("bgm", BgmCommand);
ZANDREL_COMMAND("se", SeCommand);
ZANDREL_COMMAND("movie", MovieCommand);

}  // namespace Scenario
