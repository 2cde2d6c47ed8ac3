/*
 * Carries out "move". Execute turns speed and curve into frames and a curve type. Background
 * layers 0 and 1 go to MoveBackgrounds with a point, and any other layer goes to MoveCharacters
 * with the destination layer's anchor x. Both helpers first start each object's move or fade, then
 * delete the objects marked for deletion, and only then regroup or bound what is left. In the
 * modes FinishesAtOnce accepts, objects are put at the end point at once instead of moving or
 * fading.
 */
#include "scenario/commands/MoveCommands.h"

#include <algorithm>
#include <vector>

#include "debug/DebugManager.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/ObjectManager.h"
#include "scenario/ScenarioScene.h"
#include "scenario/commands/StageCommands.h"

namespace Scenario {

ZANDREL_COMMAND("move", MoveCommand);

namespace {

// True for an optional sign followed by a digit: "-12" and "3x" pass, but "+" and "" do not. Only
// the first digit is checked.
bool IsNumber(std::string_view piece)
{
    std::size_t at = piece.empty() || (piece[0] != '-' && piece[0] != '+') ? 0 : 1;
    return at < piece.size() && piece[at] >= '0' && piece[at] <= '9';
}

}  // namespace

// Speed 50 is normal. Above 50 the mapped value climbs four times as fast (60 becomes 90), 100 or
// more caps at 250, and 1 or less floors at 1. Frames are 60 * 50 / mapped: speed 50 gives 60
// frames, 25 gives 120 and 100 gives 12.
int MoveCommand::GetMoveFrames(std::string_view speed)
{
    if (speed.empty()) return 60;
    const int s = ScanDecimal(speed);
    const int mapped = s >= 100 ? 250 : s <= 1 ? 1 : s > 50 ? 4 * s - 150 : s;
    // The quotient is kept in single precision and the division made in double: speed 10 gives
    // 0.2f, just above 0.2, and so 299 frames rather than 300.
    const float f = static_cast<float>(static_cast<double>(mapped) / 50.0);
    return static_cast<int>(60.0 / static_cast<double>(f));
}

int MoveCommand::GetCurveType(std::string_view curve)
{
    if (curve == "acc") return Accelerate;
    if (curve == "dec") return Decelerate;
    return Line;
}

// Pieces are cut at commas, spaces and tabs, with empty ones dropped, so "100, -20" gives 100 and
// -20. Three pieces, or a piece that is not a number, fail.
bool MoveCommand::ParseDestination(std::string_view text, int& x, int& y)
{
    std::vector<std::string_view> pieces;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = text.find_first_of(", \t", at);
        const std::string_view piece = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (!piece.empty()) pieces.push_back(piece);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    if (pieces.size() != 2 || !IsNumber(pieces[0]) || !IsNumber(pieces[1])) return false;
    x = ScanDecimal(pieces[0]);
    y = ScanDecimal(pieces[1]);
    return true;
}

// At 60 frames the step is 255 / 60 = 4. At 300 frames or more the quotient is 0 and is raised to
// 1. Zero or fewer frames fade in a single step of 255.
int MoveCommand::FadeStep(int frames) { return std::max(1, frames > 0 ? 255 / frames : 255); }

int MoveCommand::Execute(IScenarioScene* scene, Element& element)
{
    // The tag does nothing while the stage gate is closed.
    if (scene == nullptr || !StageGateOpen(scene)) return 1;
    const std::string source = element.GetAttribute("source");
    const std::string destination = element.GetAttribute("destination");
    if (source.empty() || destination.empty()) {
        Debug::DebugManager::Log("<move>：sourceとdestinationの指定が必要です。");
        return 1;
    }
    const int frames = GetMoveFrames(element.GetAttribute("speed"));
    const bool transparent = element.GetAttribute("transparent") == "on";
    const int curve = GetCurveType(element.GetAttribute("fcurve"));
    const int sourceLayer = Objects::ObjectManager::GetLayerIndex(source);
    if (sourceLayer >= LayerCount) {
        Debug::DebugManager::Log("<move>：不明なレイヤーです。(src:" + source + ")");
        return 1;
    }
    Objects::ObjectManager* objects = scene->GetObjectManager();
    if (objects == nullptr) return 1;
    const int mode = ReadingModeOf(scene);
    // Layers 0 and 1 hold backgrounds, which take a point. An unreadable point is logged, and the
    // backgrounds go to 0, 0.
    if (sourceLayer == 0 || sourceLayer == 1) {
        int x = 0;
        int y = 0;
        if (!ParseDestination(destination, x, y)) {
            Debug::DebugManager::Log("<move>：移動先の指定が不正です。(destination:" + destination + ")");
            x = 0;
            y = 0;
        }
        MoveBackgrounds(*objects, sourceLayer, x, y, mode, frames, transparent, curve);
        return 1;
    }
    const int destinationLayer = Objects::ObjectManager::GetLayerIndex(destination);
    if (destinationLayer >= LayerCount) {
        // With no layer to go to, the characters would be moved out of every list: refused.
        Debug::DebugManager::Log("<move>：不明なレイヤーです。(destination:" + destination + ")");
        return 1;
    }
    // Characters move only horizontally, to the destination layer's anchor x.
    const int targetX = Objects::ObjectManager::GetLayerPosition(destinationLayer).x;
    MoveCharacters(*objects, sourceLayer, destinationLayer, targetX, mode, frames, transparent, curve);
    return 1;
}

// In at-once modes a transparent move hides the character at once and leaves it out of the move;
// otherwise the character snaps to the target and a move still starts. Outside those modes a
// transparent move fades the character out alongside the move. Characters already fading out for
// deletion are not faded again.
void MoveCommand::MoveCharacters(Objects::ObjectManager& objects, int sourceLayer, int destinationLayer, int targetX,
                                 int mode, int frames, bool transparent, int curve)
{
    std::vector<Objects::Object*> standing;
    objects.GetLayerObjects(sourceLayer, standing);
    std::vector<Objects::Character*> moved;
    for (Objects::Object* object : standing) {
        auto* character = dynamic_cast<Objects::Character*>(object);
        if (character == nullptr) continue;
        const bool leaving = character->state == Objects::CharacterFadingOutDelete;
        if (FinishesAtOnce(mode)) {
            if (transparent) {
                if (!leaving) character->Hide(0, 0);
                continue;
            }
            character->x = static_cast<float>(targetX);
        } else if (transparent && !leaving) {
            character->Hide(1, FadeStep(frames));
        }
        character->StartMove(targetX, curve, frames);
        moved.push_back(character);
    }
    // Some characters may be deleted here, so each moved character changes layer only if it is
    // still listed on the source layer afterwards.
    objects.DeleteMarkedObjects();
    for (Objects::Character* character : moved) {
        std::vector<Objects::Object*> still;
        objects.GetLayerObjects(sourceLayer, still);
        if (std::find(still.begin(), still.end(), character) == still.end()) continue;
        objects.RemoveObject(character, sourceLayer);
        objects.AddObject(character, destinationLayer);
    }
    if (transparent) {
        // The characters left: within the bound of those leaving on both layers.
        objects.BoundLeaving<Objects::Character>(sourceLayer);
        objects.BoundLeaving<Objects::Character>(destinationLayer);
    }
}

// Works like MoveCharacters, except that backgrounds stay on their layer and take both
// coordinates. In at-once modes the position is set and moveCounter -1 stops any move. A
// transparent move then makes the background fully clear, marks it for deletion and updates it
// once.
void MoveCommand::MoveBackgrounds(Objects::ObjectManager& objects, int sourceLayer, int targetX, int targetY, int mode,
                                  int frames, bool transparent, int curve)
{
    std::vector<Objects::Object*> standing;
    objects.GetLayerObjects(sourceLayer, standing);
    for (Objects::Object* object : standing) {
        auto* background = dynamic_cast<Objects::Background*>(object);
        if (background == nullptr) continue;
        const bool leaving = background->fadeState == Objects::BackgroundFadingOutDelete;
        if (FinishesAtOnce(mode)) {
            background->x = static_cast<float>(targetX);
            background->y = static_cast<float>(targetY);
            background->moveCounter = -1;
            if (transparent) {
                if (!leaving) {
                    background->alpha = 0;
                    background->fadeStep = 0;
                    background->fadeState = Objects::BackgroundFadingOutDelete;
                    background->Update();
                }
                continue;
            }
        } else if (transparent && !leaving) {
            background->fadeState = Objects::BackgroundFadingOutDelete;
            background->fadeStep = FadeStep(frames);
        }
        background->StartMove(targetX, targetY, curve, frames);
    }
    objects.DeleteMarkedObjects();
    if (transparent) objects.BoundLeaving<Objects::Background>(sourceLayer);
}

}  // namespace Scenario
