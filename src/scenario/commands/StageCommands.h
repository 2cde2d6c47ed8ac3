#pragma once

// The "set" tag: puts a background (still picture or looping movie), a standing character, an
// event picture or a face on one layer of the story's stage. Its placement operations are public:
// the stage restore and other screens build the stage the same way.

#include <string>
#include <string_view>

#include "objects/ObjectLoader.h"
#include "scenario/CommandManager.h"

namespace Objects {
class Character;
class EventImage;
class Object;
class ObjectManager;
}  // namespace Objects

namespace Scenario {

// The reading mode of the scene's conductor; normal without a scene or conductor.
int ReadingModeOf(IScenarioScene* scene);
// Skipping (read or all) and jumping finish fades and moves at once.
inline bool FinishesAtOnce(int mode) { return mode == 2 || mode == 3 || mode == 4; }
// The stage commands act in jump mode only inside an open select item, and in every other mode
// only outside one. False without a story screen or conductor.
bool StageGateOpen(IScenarioScene* scene);

struct StageOffset {
    int x = 0;
    int y = 0;
    bool operator==(const StageOffset&) const = default;
};

class SetCommand : public ScriptCommand {
public:
    int Execute(IScenarioScene* scene, Element& element) override;

    // Each placement is refused (nothing placed, logged) when the stage holds MaxStageObjects
    // already, leaving out what the placement replaces (Scenario::RoomOnStage).

    // A background on `layer` in the screen cell `offset`, replacing what stands in that cell; a
    // name with "." is a still picture, one without a looping movie. Null when nothing was placed
    // (also without an object manager).
    Objects::Object* PlaceBackground(const std::string& name, int layer, StageOffset offset,
                                     Objects::ObjectManager* objects, int alpha);
    // A standing character on layers 3 to 13; `restoring` shows it at once (stage restore).
    Objects::Character* PlaceCharacter(int layer, IScenarioScene* scene, Objects::ObjectManager* objects,
                                       bool restoring, const std::string& name);
    // A face picture (a character from the face folder) on any layer.
    Objects::Character* PlaceFace(Objects::ObjectManager* objects, const std::string& name, int layer,
                                  IScenarioScene* scene);
    // An event picture; the pictures already on the layer fade out. The picture placed, or null
    // when it cannot be loaded (logged; the layer is left as it was).
    Objects::EventImage* PlaceEventImage(const std::string& name, int layer, IScenarioScene* scene,
                                         Objects::ObjectManager* objects);
    // The last step of placing a character or face: the layer's anchor, the old characters of the
    // layer leaving, the new one fading in (or both at once while skipping or restoring).
    void AddCharacterToLayer(IScenarioScene* scene, bool restoring, Objects::ObjectManager& objects, int layer,
                             Objects::Character* character);

    // "left,top" .. "right,bottom" to whole screens of offset; (0, 0) for an empty or malformed text.
    static StageOffset ParseSection(const std::string& text);
    static int GetHorizontalOffset(std::string_view word);
    static int GetVerticalOffset(std::string_view word);

    // Hands a voice already playing to the characters set on one of its target layers.
    void ApplyVoiceTarget(IScenarioScene* scene, const Element& element, const std::string& position, int layer);
    static void AttachCharactersToVoice(Objects::ObjectManager& objects, int layer, const std::string& soundName);

private:
    Objects::Character* LoadCharacter(const std::string& path, const std::string& name);

    Objects::ObjectLoader loader_;
};

}  // namespace Scenario
