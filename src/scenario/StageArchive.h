#pragma once

// The stage part of a save slot: one objectdata row per character, face, accessory, background
// and event picture, with the accessory's flight (accessorydata) and the frame animations of
// characters and accessories (animationdata) keyed by the object row's id; and the rebuilding of
// the stage from those rows through the same placement the script tags use. Every row is written
// in a transaction of its own, or as a savepoint inside the transaction of a whole save.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sqlite/Connection.h"

namespace Controls {
class Accessory;
}
namespace Objects {
class Background;
class Character;
class EventImage;
class Object;
class ObjectManager;
}  // namespace Objects

namespace Scenario {

class IScenarioScene;

struct ObjectRow {
    long long id = 0;
    int playdataId = 0;
    int layer = 0;
    std::string type;
    std::string name;
    int alpha = 0;
    int x = 0;
    int y = 0;
    int faceIndex = 0;
    int cheekIndex = 0;
    int cheekVisible = 0;
    int offsetX = 0;
    int offsetY = 0;
    // Left-top, left-bottom, right-top, right-bottom (the objects' own corner order).
    std::uint32_t colors[4] = {0, 0, 0, 0};
};

struct AccessoryRow {
    int playdataId = 0;
    long long objectId = 0;
    std::string jumpFile;
    std::string jumpBlock;
    double moveX = 0.0;
    double moveY = 0.0;
    int startX = 0;
    int startY = 0;
};

struct AnimationRow {
    int playdataId = 0;
    int layer = 0;
    std::string name;
    int visible = 0;
    int loop = 0;
    int play = 0;
    long long objectId = 0;
    int animIndex = 0;
    int upper = 0;  // 1: a character's second list
    std::uint32_t colors[4] = {0, 0, 0, 0};
};

// One row each; the new row's id, or 0 when it was not written.
long long SaveObjectRow(const ObjectRow& row, SQLite::Connection& connection);
long long SaveAnimationRow(const AnimationRow& row, SQLite::Connection& connection);

// 1 when written (or skipped as leaving), 0 without a character or when a row failed.
int SaveCharacter(Objects::Character* character, SQLite::Connection& connection, int slot, int layer);
// The object row's id; 0 when skipped or not written.
long long SaveAccessory(SQLite::Connection& connection, int slot, int layer, Controls::Accessory* accessory);
long long SaveBackground(Objects::Background* background, SQLite::Connection& connection, int slot, int layer);
long long SaveEventImage(Objects::EventImage* picture, SQLite::Connection& connection, int slot, int layer);
// Any other object of a background layer (a movie background), saved as a background by name.
long long SaveObject(Objects::Object* object, SQLite::Connection& connection, int slot, int layer);

// The most objects that stand on a story's stage, counted as a save writes them (see
// SavedWithStage). Placing one more is refused (RoomOnStage), and a slot brings back at most as
// many, so whatever a save stored comes back whole. A stage at its fullest in every other kind
// holds 44 (a background in each of the nine cells of both background layers, two characters on
// each of the eleven standing layers after a move, two faces, two event pictures); the rest is
// room for a dozen flights of MaxSameAccessories accessories each. Every object costs its
// pictures, its drawing each frame and its rows in every save.
inline constexpr std::size_t MaxStageObjects = 256;
// The most rows one read of a slot's animations takes (those of one object): a stage a script built is a few dozen objects, each with a handful of animations.
inline constexpr std::size_t MaxStageRows = 1024;

// Whether a save writes `object`, standing on `layer` of `objects`: a character, accessory,
// background or event picture, or any other picture of the two background layers (a movie),
// none of them on its way off the stage (fading out to go, or waiting to be deleted). Effects
// keep rows of their own.
bool SavedWithStage(const Objects::Object& object, int layer, const Objects::ObjectManager& objects);
// Whether one more object may be placed on the stage: the stage holds fewer than MaxStageObjects
// once those for which `replaced` (when given) is true (the placement takes them off) are left
// out. A refusal is logged, once until an object fits again; `what` names the object.
bool RoomOnStage(const Objects::ObjectManager& objects, const std::string& what,
                 const std::function<bool(const Objects::Object&, int layer)>& replaced = {});

// The slot's object rows in the order they were written, at most MaxStageObjects of them (the
// rest not read, with one log line); true when at least one was read.
bool LoadObjectRows(SQLite::Connection& connection, int slot, std::vector<ObjectRow>& rows);
bool LoadAnimationRows(SQLite::Connection& connection, int slot, long long objectId, std::vector<AnimationRow>& rows);

// Each rebuilds the object of one row on the scene's stage; false when nothing could be placed.
bool LoadCharacter(const ObjectRow& row, IScenarioScene* scene, SQLite::Connection& connection, int slot);
bool LoadAccessory(SQLite::Connection& connection, int slot, IScenarioScene* scene, const ObjectRow& row);
bool LoadBackground(const ObjectRow& row, IScenarioScene* scene);
bool LoadEventImage(IScenarioScene* scene, const ObjectRow& row);

// Writes every object SavedWithStage, layer by layer in drawing order (effects are written by
// their own manager). False when a row failed.
bool SaveStageObjects(SQLite::Connection& connection, int slot, Objects::ObjectManager& objects);
// Rebuilds the slot's stage objects on the scene; a row that cannot be rebuilt is logged and
// skipped. The number of objects placed.
int RestoreStageObjects(SQLite::Connection& connection, int slot, IScenarioScene* scene);

}  // namespace Scenario
