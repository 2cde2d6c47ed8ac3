#pragma once

// Tags that act on the stage as a whole: the stage camera's pan and zoom, clearing objects,
// sounds, effects or the message window, starting a named screen effect (a transition makes the
// script wait), offering the shown event picture to the picture viewer, and handing the story
// to its touch mini-game.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/CommandManager.h"

namespace Objects {
class ObjectManager;
}

namespace Scenario {

class ScenarioConductor;

// The shakes, which skipping leaves out.
extern const std::array<std::string_view, 4> ShakeEffectNames;

class CameraCommand : public ScriptCommand {
public:
    int Execute(IScenarioScene* scene, Element& element) override;
};

class ClearCommand : public ScriptCommand {
public:
    int Execute(IScenarioScene* scene, Element& element) override;

    // "all": every layer; a layer name: that layer; anything else logs and gives none.
    static std::vector<int> CollectLayers(const std::string& argument);
    // Backgrounds, characters and event pictures of the layers leave, at once while skipping or
    // jumping (`mode` 2 to 4), else fading over `fadeFrames`.
    static void ClearObjects(Objects::ObjectManager& objects, const std::vector<int>& layers, int mode, int fadeFrames);
    static void ClearAccessories(Objects::ObjectManager& objects, const std::vector<int>& layers, int mode,
                                 int fadeFrames);
    static void StopAnimations(Objects::ObjectManager& objects, const std::vector<int>& layers);
    static void ClearBgm(int mode, int fadeTime);
    static void ClearSe(const std::string& soundName, int mode, int fadeTime);
    static void ClearEffects(Objects::ObjectManager& objects, const std::string& effectName);
    static void ClearAll(IScenarioScene& scene, Objects::ObjectManager& objects);
};

class EffectCommand : public ScriptCommand {
public:
    int Execute(IScenarioScene* scene, Element& element) override;
};

class EventGraphicCommand : public ScriptCommand {
public:
    int Execute(IScenarioScene* scene, Element& element) override;
};

class EventGraphicEndCommand : public ScriptCommand {
public:
    int Execute(IScenarioScene* scene, Element& element) override;
};

class SkinshipCommand : public ScriptCommand {
public:
    int Execute(IScenarioScene* scene, Element& element) override;
};

}  // namespace Scenario
