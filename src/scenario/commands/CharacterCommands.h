#pragma once

// The tags that change what "set" put on the stage: faces, cheeks, colours and alpha, frame
// animations; and "accessory", which places a small picture flying across the screen.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "objects/ObjectLoader.h"
#include "scenario/CommandManager.h"

namespace Controls {
class Accessory;
}
namespace Objects {
class Animation;
class Character;
class ObjectManager;
}  // namespace Objects

namespace Scenario {

// "表情１" .. "表情３０" (full-width digits): the face names of the scripts, index 0 to 29.
const std::array<std::string, 30>& FaceNames();

class FaceChangeCommand : public ScriptCommand {
public:
    int Execute(IScenarioScene* scene, Element& element) override;
    // 0 to 29, or -1 for an empty text or one that is no face name (exact comparison).
    static int GetFaceIndex(std::string_view faceName);
};

class CheekChangeCommand : public ScriptCommand {
public:
    int Execute(IScenarioScene* scene, Element& element) override;
};

class ObjectColorCommand : public ScriptCommand {
public:
    int Execute(IScenarioScene* scene, Element& element) override;
    // One colour for all four corners or four in the order left-top, right-top, left-bottom,
    // right-bottom; the result is in the objects' corner order (left-top, left-bottom, right-top,
    // right-bottom). Nothing for any other count.
    static std::optional<std::array<std::uint32_t, 4>> ParseColors(const std::string& text);
};

class AnimationCommand : public ScriptCommand {
public:
    int Execute(IScenarioScene* scene, Element& element) override;
    // The named animation of the character's first list, else of its second; the first
    // animation of the list it is in is reset (stopped, hidden when starting, rewound and shown
    // when stopping). Null when neither list has it.
    static Objects::Animation* FindCharacterAnimation(Objects::Character& character, std::string_view name,
                                                      bool starting);
};

class AccessoryCommand : public ScriptCommand {
public:
    static constexpr std::size_t MaxSameAccessories = 16;

    int Execute(IScenarioScene* scene, Element& element) override;
    // Loads the accessory's object file and sets it flying from the layer's anchor (or the given
    // coordinates) along (movex, movey) per frame; on a story screen it fades in. Null when the
    // file cannot be loaded or holds no accessory, or when MaxSameAccessories of that name fly
    // from that start point on that layer already (logged once until one is placed again), or
    // when the stage is full (Scenario::RoomOnStage).
    Controls::Accessory* LoadAccessory(Objects::ObjectManager& objects, IScenarioScene* scene, const std::string& name,
                                       int layer, bool xGiven, int x, bool yGiven, int y, float moveX, float moveY,
                                       const std::string& jumpFile, const std::string& jumpBlock);

private:
    Objects::ObjectLoader loader_;
};

}  // namespace Scenario
