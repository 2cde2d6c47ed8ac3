#pragma once

// The "move" tag: the characters of one layer slide to another layer's anchor and change to that
// layer, or the backgrounds of a background layer slide to a point; over frames derived from a
// speed, on one of three curves, optionally fading out on the way.

#include <string>
#include <string_view>

#include "scenario/CommandManager.h"

namespace Objects {
class ObjectManager;
}

namespace Scenario {

class MoveCommand : public ScriptCommand {
public:
    enum Curve { Line = 0, Accelerate = 1, Decelerate = 2 };

    int Execute(IScenarioScene* scene, Element& element) override;

    // Frames of a move at that speed: 60 for an empty text; see the source for the mapping.
    static int GetMoveFrames(std::string_view speed);
    // "line" 0, "acc" 1, "dec" 2; anything else is a line.
    static int GetCurveType(std::string_view curve);
    // Two whole numbers separated by commas or blanks; false (point untouched) otherwise.
    static bool ParseDestination(std::string_view text, int& x, int& y);

    static void MoveCharacters(Objects::ObjectManager& objects, int sourceLayer, int destinationLayer, int targetX,
                               int mode, int frames, bool transparent, int curve);
    static void MoveBackgrounds(Objects::ObjectManager& objects, int sourceLayer, int targetX, int targetY, int mode,
                                int frames, bool transparent, int curve);
    // A fade over `frames` never has a step of 0, which would leave the object half-faded for good.
    static int FadeStep(int frames);
};

}  // namespace Scenario
