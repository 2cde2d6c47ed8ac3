/*
 * Writes a slot's stage into objectdata rows, with accessorydata and animationdata rows tied to
 * each object row's id, and builds the stage again from them. Saving walks the layers from 0
 * upward. It skips objects on their way out and dispatches on each object's dynamic type. Each
 * insert runs in a transaction of its own, and characters and accessories wrap their object row
 * and dependent rows in an outer one. Restoring reads object rows in id order, places each through
 * SetCommand or AccessoryCommand, then applies its animation rows by list index. RoomOnStage
 * counts what a save would write so that placements can be capped at MaxStageObjects.
 */
#include "scenario/StageArchive.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "controls/Accessory.h"
#include "debug/DebugManager.h"
#include "effects/Effect.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "objects/ObjectManager.h"
#include "scenario/ScenarioScene.h"
#include "scenario/commands/CharacterCommands.h"
#include "scenario/commands/StageCommands.h"
#include "sqlite/Transaction.h"
#include "utility/Saturate.h"

namespace Scenario {

namespace {

// Sixteen parameters in the order SaveObjectRow binds them: twelve scalar values, then the four
// corner colours.
constexpr const char* InsertObject =
    "INSERT INTO objectdata (playdata_id, layer, type, name, alpha, x, y, faceindex, cheekindex, cheekvisible, "
    "offsetx, offsety, colorlefttop, colorleftbottom, colorrighttop, colorrightbottom) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
// Eight parameters; objectdata_id is the id SaveAccessory just got for the accessory's object row.
constexpr const char* InsertAccessory =
    "INSERT INTO accessorydata (playdata_id, objectdata_id, jumpfile, jumpblock, movex, movey, startx, starty) "
    "VALUES (?,?,?,?,?,?,?,?)";
// Thirteen parameters in SaveAnimationRow's order, the four colours last.
constexpr const char* InsertAnimation =
    "INSERT INTO animationdata (playdata_id, layer, name, visible, loop, play, objectdata_id, animindex, upper, "
    "colorlefttop, colorleftbottom, colorrighttop, colorrightbottom) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)";
// Read back in id order: the order the objects were written, layer by layer.
constexpr const char* SelectObjects =
    "SELECT layer, type, name, alpha, x, y, faceindex, cheekindex, cheekvisible, id, offsetx, offsety, "
    "colorlefttop, colorleftbottom, colorrighttop, colorrightbottom FROM objectdata WHERE playdata_id = ? ORDER BY id";
// One flight row per accessory object is expected; LoadAccessory reads only the first row
// returned.
constexpr const char* SelectAccessory =
    "SELECT jumpfile, jumpblock, movex, movey, startx, starty FROM accessorydata WHERE playdata_id = ? AND "
    "objectdata_id = ?";
// Rowid order is insertion order, which is the list order SaveAnimations wrote.
constexpr const char* SelectAnimations =
    "SELECT layer, name, visible, loop, play, animindex, upper, colorlefttop, colorleftbottom, colorrighttop, "
    "colorrightbottom FROM animationdata WHERE playdata_id = ? AND objectdata_id = ? ORDER BY rowid";

void Log(const std::string& text) { Debug::DebugManager::Log(text); }

// The four corner colours of a row, bound as unsigned 32-bit values stored zero-extended.
struct Colors {
    // Points at exactly four colours; BindOne reads all four.
    const std::uint32_t* values;
};

// Each overload binds at the current parameter index and moves it on, so a run of calls fills
// parameters 1, 2, 3 and so on in argument order.
bool BindOne(SQLite::PreparedStatement& s, int& at, int value) { return s.BindInt(at++, value); }
bool BindOne(SQLite::PreparedStatement& s, int& at, long long value) { return s.BindInt64(at++, value); }
bool BindOne(SQLite::PreparedStatement& s, int& at, double value) { return s.BindDouble(at++, value); }
bool BindOne(SQLite::PreparedStatement& s, int& at, const std::string& value) { return s.BindText(at++, value); }
bool BindOne(SQLite::PreparedStatement& s, int& at, Colors colors)
{
    bool ok = true;
    // The && keeps ok after the bind, so all four binds run and the index moves by four even after
    // a failure. The zero extension stores 0xFF000000 as 4278190080, not a negative number.
    for (int i = 0; i < 4; ++i) ok = s.BindInt64(at++, static_cast<std::int64_t>(colors.values[i])) && ok;
    return ok;
}

// Prepares one insert, binds the values to its parameters in order and steps it in a
// transaction of its own (a savepoint inside a save's own); the new row's id, or 0 with nothing
// kept. `prepareError` is logged when the statement cannot be prepared (empty: silently).
template <class... Values>
long long InsertRow(SQLite::Connection& connection, const char* sql, const std::string& prepareError,
                    const Values&... values)
{
    // The prepare comes before the transaction, so a statement that cannot be prepared opens
    // nothing.
    auto statement = connection.Prepare(sql);
    if (!statement) {
        if (!prepareError.empty()) Log(prepareError);
        return 0;
    }
    SQLite::Transaction transaction(connection);
    if (!transaction.IsOpen()) return 0;
    int at = 1;
    bool bound = true;
    ((bound = BindOne(*statement, at, values) && bound), ...);
    // The statement is stepped only when every bind succeeded.
    const bool done = bound && statement->StepDone();
    // A false Finish gives 0, so a caller never sees an id for a row that was not kept.
    if (!transaction.Finish(done)) return 0;
    // The id is read after Finish, from the same connection.
    return connection.LastInsertRowId();
}

void ReadColors(const SQLite::PreparedStatement& s, int first, std::uint32_t colors[4])
{
    // Only the low 32 bits are kept. For example, a stored 4278190080 reads back as 0xFF000000.
    for (int i = 0; i < 4; ++i) colors[i] = static_cast<std::uint32_t>(s.ColumnInt64(first + i) & 0xFFFFFFFFll);
}

// Runs one query of the slot's rows (bound to the slot id, then `objectId` when given) and
// appends a record per row, at most `limit` of them (the rest not read, one log line); false when
// none was read. `prepareError` is logged when the query cannot be prepared.
template <class Row, class Read>
bool ReadRows(SQLite::Connection& connection, const char* sql, const std::string& prepareError, int slot,
              const long long* objectId, std::vector<Row>& rows, Read read, std::size_t limit = MaxStageRows)
{
    auto s = connection.Prepare(sql);
    if (!s) {
        Log(prepareError);
        return false;
    }
    // Bind results are not checked; a failed bind shows up as rows that do not match.
    s->BindInt(1, slot);
    if (objectId != nullptr) s->BindInt64(2, *objectId);
    // With an object id the limit is labelled as animationdata, otherwise as objectdata;
    // SelectAccessory does not come through here.
    s->LimitRows(limit, (objectId != nullptr ? "animationdata(" : "objectdata(") + std::to_string(slot) + ")");
    bool any = false;
    while (s->StepRow()) {
        Row row;
        // The slot is set before `read` runs, so the lambdas fill only the columns.
        row.playdataId = slot;
        read(*s, row);
        rows.push_back(std::move(row));
        any = true;
    }
    return any;
}

// For example, SlotText("x", 3) gives "x(3)".
std::string SlotText(const char* what, int slot) { return std::string(what) + "(" + std::to_string(slot) + ")"; }

// Positions and offsets are saturated to int, so an x of 3e9 is stored as the int maximum. Face
// and cheek fields keep ObjectRow's own values; SaveCharacter sets them.
ObjectRow RowOf(const Objects::Object& object, int slot, int layer, const char* type)
{
    ObjectRow row;
    row.playdataId = slot;
    row.layer = layer;
    row.type = type;
    row.name = object.name;
    row.alpha = object.alpha;
    row.x = Utility::SaturateCast<int>(object.x);
    row.y = Utility::SaturateCast<int>(object.y);
    row.offsetX = Utility::SaturateCast<int>(object.offsetX);
    row.offsetY = Utility::SaturateCast<int>(object.offsetY);
    for (int i = 0; i < 4; ++i) row.colors[i] = object.cornerColors[i];
    return row;
}

// The animation rows of one list; false when one failed (the rest of the list is not written).
bool SaveAnimations(SQLite::Connection& connection, const Objects::AnimationList& list, int slot, int layer,
                    long long objectId, int upper)
{
    // animIndex is the position in the list, which is how At finds the same animation again on
    // restore.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Objects::Animation& animation = *list[i];
        AnimationRow row;
        row.playdataId = slot;
        row.layer = layer;
        row.name = animation.name;
        // Restore reads back visible, play and the colours.
        row.visible = animation.visible;
        row.loop = animation.playMode;
        row.play = animation.playMode;
        row.objectId = objectId;
        row.animIndex = static_cast<int>(i);
        row.upper = upper;
        for (int c = 0; c < 4; ++c) row.colors[c] = animation.cornerColors[c];
        // A zero id means the row was not kept; the rest of the list is left unwritten and the
        // caller's transaction decides what survives.
        if (SaveAnimationRow(row, connection) == 0) return false;
    }
    return true;
}

void ApplyAnimation(Objects::Animation* animation, const AnimationRow& row)
{
    // A null animation (an index outside the restored list) is skipped, so extra saved rows do no
    // harm.
    if (animation == nullptr) return;
    animation->playMode = row.play;
    animation->visible = row.visible;
    for (int c = 0; c < 4; ++c) animation->cornerColors[c] = row.colors[c];
    // Marks the animation as changed after its fields are overwritten.
    animation->changed = 1;
}

Objects::Animation* At(const Objects::AnimationList& list, int index)
{
    // For example, index 3 in a list of three gives null, as does -1.
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index].get() : nullptr;
}

}  // namespace

long long SaveObjectRow(const ObjectRow& row, SQLite::Connection& connection)
{
    // An empty prepare error makes a failed prepare silent here; callers log their own failures.
    return InsertRow(connection, InsertObject, "", row.playdataId, row.layer, row.type, row.name, row.alpha, row.x,
                     row.y, row.faceIndex, row.cheekIndex, row.cheekVisible, row.offsetX, row.offsetY,
                     Colors{row.colors});
}

long long SaveAnimationRow(const AnimationRow& row, SQLite::Connection& connection)
{
    return InsertRow(connection, InsertAnimation, SlotText("animationdata serialize error", row.playdataId),
                     row.playdataId, row.layer, row.name, row.visible, row.loop, row.play, row.objectId,
                     row.animIndex, row.upper, Colors{row.colors});
}

// Returns 1 without writing for a character fading out to be deleted, so such a character does not
// fail the save; a null character gives 0.
int SaveCharacter(Objects::Character* character, SQLite::Connection& connection, int slot, int layer)
{
    if (character == nullptr) return 0;
    if (character->state == Objects::CharacterFadingOutDelete) return 1;
    ObjectRow row = RowOf(*character, slot, layer, "character");
    // A character still fading in is saved fully visible.
    if (character->state == Objects::CharacterFadingIn) row.alpha = 255;
    // A character on its way is kept where it is going, whatever that x is (0 included).
    if (character->moveCounter >= 0) row.x = character->moveTargetX;
    row.faceIndex = character->faceIndex;
    // The selected cheek part is read through load().
    row.cheekIndex = character->cheeks.selectedPart.load();
    row.cheekVisible = character->cheeks.shown;
    // Character offsets are not saved; they are written as 0.
    row.offsetX = 0;
    row.offsetY = 0;
    // The object row and the rows that hang on it go together or not at all.
    SQLite::Transaction unit(connection);
    if (!unit.IsOpen()) return 0;
    const long long id = SaveObjectRow(row, connection);
    // The back animations are written only when the front ones all were; both use the same object
    // id and differ only in upper, 1 for the front list and 0 for the back.
    const bool written = id != 0 && SaveAnimations(connection, character->frontAnimations, slot, layer, id, 1) &&
                         SaveAnimations(connection, character->backAnimations, slot, layer, id, 0);
    return unit.Finish(written) ? 1 : 0;
}

long long SaveAccessory(SQLite::Connection& connection, int slot, int layer, Controls::Accessory* accessory)
{
    // Returns the new object id, or 0 for a null accessory, one fading out to be deleted, or a
    // failed write.
    if (accessory == nullptr || accessory->fadeMode == Controls::AccessoryFadingOutDelete) return 0;
    SQLite::Transaction unit(connection);
    if (!unit.IsOpen()) return 0;
    const long long id = SaveObjectRow(RowOf(*accessory, slot, layer, "accessory"), connection);
    if (id == 0) return 0;
    // Without its flight row the accessory cannot come back from the slot, without its animation
    // rows not as it stood: either failing fails the save, and its object row goes with them.
    const bool flight = InsertRow(connection, InsertAccessory, SlotText("accessorydata serialize error", slot), slot,
                                  id, accessory->jumpFile, accessory->jumpBlock, static_cast<double>(accessory->moveX),
                                  static_cast<double>(accessory->moveY), Utility::SaturateCast<int>(accessory->startX),
                                  Utility::SaturateCast<int>(accessory->startY)) != 0;
    // Accessory animations are saved with upper 0, and LoadAccessory looks them up by index alone.
    const bool written = flight && SaveAnimations(connection, accessory->animations, slot, layer, id, 0);
    return unit.Finish(written) ? id : 0;
}

long long SaveBackground(Objects::Background* background, SQLite::Connection& connection, int slot, int layer)
{
    if (background == nullptr || background->fadeState == Objects::BackgroundFadingOutDelete) return 0;
    // The background's own x and y are used unless it is moving.
    ObjectRow row = RowOf(*background, slot, layer, "background");
    // A background on its way is kept where it is going.
    if (background->moveCounter >= 0) {
        // Targets are saturated to int like the other positions.
        row.x = Utility::SaturateCast<int>(background->targetX);
        row.y = Utility::SaturateCast<int>(background->targetY);
    }
    return SaveObjectRow(row, connection);
}

long long SaveEventImage(Objects::EventImage* picture, SQLite::Connection& connection, int slot, int layer)
{
    if (picture == nullptr || picture->fadeState == Objects::EventImageFadingOutDelete) return 0;
    ObjectRow row = RowOf(*picture, slot, layer, "eventimage");
    // Picture alpha comes from BoardAlpha() instead of the object's alpha field.
    row.alpha = picture->BoardAlpha();
    return SaveObjectRow(row, connection);
}

// Other objects are written with the type "background", so restore hands them to LoadBackground.
long long SaveObject(Objects::Object* object, SQLite::Connection& connection, int slot, int layer)
{
    if (object == nullptr) return 0;
    return SaveObjectRow(RowOf(*object, slot, layer, "background"), connection);
}

bool LoadObjectRows(SQLite::Connection& connection, int slot, std::vector<ObjectRow>& rows)
{
    // The limit is MaxStageObjects instead of ReadRows' default MaxStageRows; rows past it are not
    // read.
    return ReadRows(
        connection, SelectObjects, SlotText("variable deserialize error", slot), slot, nullptr, rows,
        [](const SQLite::PreparedStatement& s, ObjectRow& row) {
            row.layer = s.ColumnInt(0);
            // Type and name are read as names, like the other string columns here.
            row.type = s.ColumnName(1);
            row.name = s.ColumnName(2);
            row.alpha = s.ColumnInt(3);
            row.x = s.ColumnInt(4);
            row.y = s.ColumnInt(5);
            row.faceIndex = s.ColumnInt(6);
            row.cheekIndex = s.ColumnInt(7);
            row.cheekVisible = s.ColumnInt(8);
            // The row id is what LoadAnimationRows and LoadAccessory are bound to.
            row.id = s.ColumnInt64(9);
            row.offsetX = s.ColumnInt(10);
            row.offsetY = s.ColumnInt(11);
            ReadColors(s, 12, row.colors);
        },
        MaxStageObjects);
}

bool LoadAnimationRows(SQLite::Connection& connection, int slot, long long objectId, std::vector<AnimationRow>& rows)
{
    // Bound to both the slot and the object id; the lambda copies the object id into each row,
    // since the query does not return it.
    return ReadRows(connection, SelectAnimations, SlotText("animationdata deserialize error", slot), slot, &objectId,
                    rows, [objectId](const SQLite::PreparedStatement& s, AnimationRow& row) {
                        row.objectId = objectId;
                        row.layer = s.ColumnInt(0);
                        row.name = s.ColumnName(1);
                        row.visible = s.ColumnInt(2);
                        row.loop = s.ColumnInt(3);
                        row.play = s.ColumnInt(4);
                        row.animIndex = s.ColumnInt(5);
                        row.upper = s.ColumnInt(6);
                        ReadColors(s, 7, row.colors);
                    });
}

bool LoadCharacter(const ObjectRow& row, IScenarioScene* scene, SQLite::Connection& connection, int slot)
{
    Objects::ObjectManager* objects = scene != nullptr ? scene->GetObjectManager() : nullptr;
    if (objects == nullptr) return false;
    SetCommand placer;
    // Layers 17 and 18 are placed with PlaceFace, every other layer with PlaceCharacter.
    Objects::Character* character = row.layer == 17 || row.layer == 18
                                        ? placer.PlaceFace(objects, row.name, row.layer, scene)
                                        : placer.PlaceCharacter(row.layer, scene, objects, true, row.name);
    if (character == nullptr) return false;
    character->alpha = row.alpha;
    // The saved x is applied as-is, and moveTargetX is set to the same value below.
    character->x = static_cast<float>(row.x);
    character->y = static_cast<float>(row.y);
    for (int i = 0; i < 4; ++i) character->cornerColors[i] = row.colors[i];
    character->SetFace(row.faceIndex);
    character->SetCheek(row.cheekIndex, row.cheekVisible);
    // cheekIndex is read back from the cheek part SetCheek selected, not from the row.
    character->cheekIndex = character->cheeks.selectedPart.load();
    character->moveTargetX = row.x;
    std::vector<AnimationRow> animations;
    // The result is ignored: with no rows the character keeps the animations it was placed with.
    LoadAnimationRows(connection, slot, row.id, animations);
    for (const AnimationRow& a : animations) {
        // upper 1 selects the front list and any other value the back list; indexes outside the
        // list are dropped by At.
        ApplyAnimation(At(a.upper == 1 ? character->frontAnimations : character->backAnimations, a.animIndex), a);
    }
    return true;
}

bool LoadAccessory(SQLite::Connection& connection, int slot, IScenarioScene* scene, const ObjectRow& row)
{
    Objects::ObjectManager* objects = scene != nullptr ? scene->GetObjectManager() : nullptr;
    // The query is prepared before the object manager is checked, so a failed prepare is logged
    // even without a scene.
    auto s = connection.Prepare(SelectAccessory);
    if (!s) {
        Log(SlotText("accessory deserialize error", slot));
        return false;
    }
    s->BindInt(1, slot);
    s->BindInt64(2, row.id);
    // No flight row or no object manager means no accessory is placed.
    if (objects == nullptr || !s->StepRow()) return false;
    AccessoryRow flight;
    flight.jumpFile = s->ColumnName(0);
    flight.jumpBlock = s->ColumnName(1);
    flight.moveX = s->ColumnDouble(2);
    flight.moveY = s->ColumnDouble(3);
    flight.startX = s->ColumnInt(4);
    flight.startY = s->ColumnInt(5);
    // The statement is released before the accessory is placed.
    s.reset();
    AccessoryCommand placer;
    // It starts again from its start point; the saved position is not applied.
    Controls::Accessory* accessory =
        placer.LoadAccessory(*objects, scene, row.name, row.layer, true, flight.startX, true, flight.startY,
                             Utility::SaturateCast<float>(flight.moveX), Utility::SaturateCast<float>(flight.moveY),
                             flight.jumpFile, flight.jumpBlock);
    if (accessory == nullptr) return false;
    accessory->alpha = row.alpha;
    for (int i = 0; i < 4; ++i) accessory->cornerColors[i] = row.colors[i];
    std::vector<AnimationRow> animations;
    LoadAnimationRows(connection, slot, row.id, animations);
    // Animations are found by index alone, matching how SaveAccessory wrote them.
    for (const AnimationRow& a : animations) ApplyAnimation(accessory->GetAnimation(a.animIndex), a);
    return true;
}

bool LoadBackground(const ObjectRow& row, IScenarioScene* scene)
{
    SetCommand placer;
    // A null scene passes a null object manager on to PlaceBackground. Offsets and alpha are
    // handed to the placer, while the position is set below.
    Objects::Object* background = placer.PlaceBackground(row.name, row.layer, {row.offsetX, row.offsetY},
                                                         scene != nullptr ? scene->GetObjectManager() : nullptr,
                                                         row.alpha);
    if (background == nullptr) return false;
    // A movie fills the window whatever its position; a picture stands where it was saved.
    if (dynamic_cast<Objects::Background*>(background) != nullptr) {
        background->x = static_cast<float>(row.x);
        background->y = static_cast<float>(row.y);
    }
    return true;
}

bool LoadEventImage(IScenarioScene* scene, const ObjectRow& row)
{
    Objects::ObjectManager* objects = scene != nullptr ? scene->GetObjectManager() : nullptr;
    if (objects == nullptr) return false;
    // Counting the layer's objects would not do: placing one may send off others.
    SetCommand placer;
    // Success is whether PlaceEventImage returned an object.
    return placer.PlaceEventImage(row.name, row.layer, scene, objects) != nullptr;
}

bool SavedWithStage(const Objects::Object& object, int layer, const Objects::ObjectManager& objects)
{
    // Objects already queued for deletion are never saved, whatever their type.
    const std::vector<Objects::Object*>& leaving = objects.PendingDeletions();
    if (std::find(leaving.begin(), leaving.end(), &object) != leaving.end()) return false;
    if (const auto* character = dynamic_cast<const Objects::Character*>(&object))
        return character->state != Objects::CharacterFadingOutDelete;
    if (const auto* accessory = dynamic_cast<const Controls::Accessory*>(&object))
        return accessory->fadeMode != Controls::AccessoryFadingOutDelete;
    if (const auto* background = dynamic_cast<const Objects::Background*>(&object))
        return background->fadeState != Objects::BackgroundFadingOutDelete;
    if (const auto* picture = dynamic_cast<const Objects::EventImage*>(&object))
        return picture->fadeState != Objects::EventImageFadingOutDelete;
    // Effects are never saved; plain objects of other types are saved only on layers 0 and 1.
    if (dynamic_cast<const Effects::Effect*>(&object) != nullptr) return false;
    return layer == 0 || layer == 1;
}

// Counts, over every layer, the objects a save would write, leaving out those `replaced` accepts
// (the objects a new placement would take the place of). It returns true while the count is below
// MaxStageObjects, so the stage can hold exactly MaxStageObjects once the last placement is
// allowed.
bool RoomOnStage(const Objects::ObjectManager& objects, const std::string& what,
                 const std::function<bool(const Objects::Object&, int layer)>& replaced)
{
    // Set once a placement was refused; cleared when one fits again.
    static bool reported = false;
    std::size_t standing = 0;
    std::vector<Objects::Object*> layerObjects;
    for (int layer = 0; layer < LayerCount; ++layer) {
        objects.GetLayerObjects(layer, layerObjects);
        for (const Objects::Object* object : layerObjects) {
            // An empty `replaced` function counts every object SavedWithStage accepts.
            if (SavedWithStage(*object, layer, objects) && !(replaced && replaced(*object, layer))) ++standing;
        }
        // The same vector is reused per layer and must be emptied, since the count would otherwise
        // take earlier layers again.
        layerObjects.clear();
    }
    if (standing < MaxStageObjects) {
        reported = false;
        return true;
    }
    if (!reported) {
        reported = true;
        Log("stage: " + what + " not placed: " + std::to_string(MaxStageObjects) + " objects stand on it already");
    }
    return false;
}

bool SaveStageObjects(SQLite::Connection& connection, int slot, Objects::ObjectManager& objects)
{
    // Stops at the first object that fails: the save it belongs to is not kept.
    for (int layer = 0; layer < LayerCount; ++layer) {
        std::vector<Objects::Object*> standing;
        objects.GetLayerObjects(layer, standing);
        for (Objects::Object* object : standing) {
            if (!SavedWithStage(*object, layer, objects)) continue;
            bool ok = true;
            // Branches are tried in this order, and the first matching dynamic type decides which
            // writer runs.
            if (auto* character = dynamic_cast<Objects::Character*>(object)) {
                ok = SaveCharacter(character, connection, slot, layer) != 0;
            } else if (auto* accessory = dynamic_cast<Controls::Accessory*>(object)) {
                ok = SaveAccessory(connection, slot, layer, accessory) != 0;
            } else if (auto* background = dynamic_cast<Objects::Background*>(object)) {
                ok = SaveBackground(background, connection, slot, layer) != 0;
            } else if (auto* picture = dynamic_cast<Objects::EventImage*>(object)) {
                ok = SaveEventImage(picture, connection, slot, layer) != 0;
            } else {
                ok = SaveObject(object, connection, slot, layer) != 0;
            }
            // Earlier rows of this save are left for the caller's transaction to discard.
            if (!ok) return false;
        }
    }
    return true;
}

int RestoreStageObjects(SQLite::Connection& connection, int slot, IScenarioScene* scene)
{
    std::vector<ObjectRow> rows;
    // A failed read leaves the rows empty, so nothing is placed and 0 is returned.
    LoadObjectRows(connection, slot, rows);
    int placed = 0;
    for (const ObjectRow& row : rows) {
        bool ok = false;
        if (row.type == "character") {
            ok = LoadCharacter(row, scene, connection, slot);
        } else if (row.type == "accessory") {
            ok = LoadAccessory(connection, slot, scene, row);
        } else if (row.type == "background") {
            ok = LoadBackground(row, scene);
        } else if (row.type == "eventimage") {
            ok = LoadEventImage(scene, row);
        }
        if (ok) {
            ++placed;
        } else {
            Log("objectdata restore error(" + std::to_string(slot) + ": " + row.type + " " + row.name + ")");
        }
    }
    return placed;
}

}  // namespace Scenario
