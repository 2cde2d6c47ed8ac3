/*
 * Moves display objects back and forth by ShakeOffset's shrinking pixel counts, then puts them
 * back at a recorded rest. Each shake's Initialize finds its target in the layer named by
 * position, or else a character by that object name. It records the target's rest, taken from
 * another shake's displaced entry when one already holds the object. Update writes rest plus
 * offset after Present confirms the stage still holds the target, and IsFinished restores it after
 * the last frame. AllShakeEffect owns one ShakeEffect per non-empty layer.
 */
#include "effects/ShakeEffects.h"

#include <array>
#include <cmath>
#include <string_view>

#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "objects/ObjectManager.h"
#include "utility/Saturate.h"
#include "utility/SharedConstants.h"

namespace Effects {

namespace {

// Every layer from 0 to 15 but the lower effect layer.
constexpr std::array<std::string_view, 15> AllShakeLayers = {
    "背景下", "背景上", "立ち絵左外", "立ち絵右外", "立ち絵左", "立ち絵右", "立ち絵中左", "立ち絵中右",
    "立ち絵中", "立ち絵１", "立ち絵２", "立ち絵３", "立ち絵４", "イベント下", "イベント上",
};

// Objects of the layer that FindLayerIndex gives for the name; the list is empty when there is no
// object manager.
std::vector<Objects::Object*> LayerObjects(Objects::ObjectManager* objects, std::string_view layerName)
{
    std::vector<Objects::Object*> list;
    if (objects != nullptr) objects->GetLayerObjects(FindLayerIndex(layerName), list);
    return list;
}

// Returns the object as a character, or null when it is not one or is fading out to be deleted, so
// a leaving character is never picked.
Objects::Character* StayingCharacter(Objects::Object* object)
{
    auto* character = dynamic_cast<Objects::Character*>(object);
    return character != nullptr && character->state != Objects::CharacterFadingOutDelete ? character : nullptr;
}

// A character of that object name anywhere on the stage, leaving or not.
Objects::Character* CharacterByName(Objects::ObjectManager* objects, const std::string& name)
{
    return objects != nullptr ? dynamic_cast<Objects::Character*>(objects->FindObjectInAllLayers(name)) : nullptr;
}

}  // namespace

int ShakeOffset(int frame)
{
    // 10 - n/3 in whole thirds, so the truncated sequence is exact: (30 - n) / 3.
    const int magnitude = (30 - frame) / 3;
    // Even frames go negative: frames 0 to 4 give -10, +9, -9, +9, -8, and frames 28 and 29 give
    // 0.
    return frame % 2 == 0 ? -magnitude : magnitude;
}

// True only for a non-null object that the stage's object manager still holds. Stored pointers are
// checked with this before writes, since a target can be removed mid-shake.
bool ShakeBase::Present(const Objects::Object* object) const
{
    Objects::ObjectManager* objects = Stage();
    return object != nullptr && objects != nullptr && objects->Holds(object);
}

void ShakeBase::Restore(Objects::Object* object)
{
    if (object == nullptr) return;
    object->x = static_cast<float>(recordedX);
    object->y = static_cast<float>(recordedY);
}

void ShakeBase::RecordRest(const Objects::Object* target)
{
    // Another shake holding the target has moved it off its place: where it stands now is only
    // that shake's offset, and resting there would leave the target there for good.
    if (const Objects::ObjectManager* objects = Stage()) {
        // The first displaced entry naming this target supplies the rest.
        for (const Displaced& held : DisplacedOnStage(*objects)) {
            if (held.object != target) continue;
            recordedX = Utility::SaturateCast<int>(held.restX);
            recordedY = Utility::SaturateCast<int>(held.restY);
            return;
        }
    }
    // Otherwise the target's current position, saturated into int, is the rest; callers pass a
    // non-null target.
    recordedX = Utility::SaturateCast<int>(target->x);
    recordedY = Utility::SaturateCast<int>(target->y);
}

void ShakeBase::CollectTarget(Objects::Object* object, std::vector<Displaced>& out) const
{
    if (finished == 1 || !Present(object)) return;
    // The recorded rest, not the shaken position, is reported, so a second shake on the same
    // object returns it to its true place.
    out.push_back({object, static_cast<float>(recordedX), static_cast<float>(recordedY)});
}

void ShakeBase::Finalize() {}

// ---- character shake ----

void ShakeEffect::Initialize()
{
    Objects::ObjectManager* objects = Stage();
    // The first object of the layer that is a staying character, a board object or an event image
    // becomes the target.
    for (Objects::Object* object : LayerObjects(objects, position)) {
        if (StayingCharacter(object) != nullptr || dynamic_cast<Objects::BoardObject*>(object) != nullptr ||
            dynamic_cast<Objects::EventImage*>(object) != nullptr) {
            target = object;
            break;
        }
    }
    // Fallback: a character named like position in any layer, even one fading out.
    if (target == nullptr) target = CharacterByName(objects, position);
    if (target != nullptr) RecordRest(target);
    frameCount = 0;
    finished = 0;
}

void ShakeEffect::Update()
{
    if (target == nullptr) return;
    if (!Present(target)) {
        finished = 1;
        // Dropping the pointer keeps IsFinished and Finalize from touching a removed object.
        target = nullptr;
        return;
    }
    currentOffset = ShakeOffset(frameCount);
    // Only x moves; y is held at its rest. E.g. rest x 100 gives 90 on frame 0 and 109 on frame 1.
    target->x = static_cast<float>(Utility::SaturatingAdd(recordedX, static_cast<int>(currentOffset)));
    target->y = static_cast<float>(recordedY);
    ++frameCount;
}

bool ShakeEffect::IsFinished()
{
    if (target == nullptr || finished == 1) return true;
    // After the 30th Update (frames 0 to 29) the target is put back.
    if (frameCount < Frames) return false;
    // The target may have left the stage at the end of this last update pass.
    if (Present(target)) Restore(target);
    return true;
}

void ShakeEffect::Finalize()
{
    if (Present(target)) Restore(target);
}

// ---- one-time shakes ----

void OnceShakeEffect::Initialize()
{
    Objects::ObjectManager* objects = Stage();
    // The first staying character or board object in the layer wins, so Initialize sets at most
    // one target.
    for (Objects::Object* object : LayerObjects(objects, position)) {
        if (Objects::Character* character = StayingCharacter(object)) {
            characterTarget = character;
            break;
        }
        if (dynamic_cast<Objects::BoardObject*>(object) != nullptr) {
            boardTarget = object;
            break;
        }
    }
    if (characterTarget == nullptr && boardTarget == nullptr) characterTarget = CharacterByName(objects, position);
    // The rest comes from the character when set, else from the board object; Update applies that
    // rest to both.
    if (Objects::Object* target = characterTarget != nullptr ? characterTarget : boardTarget) RecordRest(target);
}

void OnceShakeEffect::Update()
{
    Objects::Object* tested = characterTarget != nullptr ? characterTarget : boardTarget;
    if (tested == nullptr) return;
    if (!Present(tested)) {
        finished = 1;
        characterTarget = nullptr;
        boardTarget = nullptr;
        return;
    }
    currentOffset = ShakeOffset(frameCount);
    const int offset = static_cast<int>(currentOffset);
    for (Objects::Object* target : {characterTarget, boardTarget}) {
        if (target == nullptr) continue;
        // Vertical() picks the axis and the other coordinate stays at rest; the three frames give
        // -10, +9, -9.
        target->x = static_cast<float>(Utility::SaturatingAdd(recordedX, Vertical() ? 0 : offset));
        target->y = static_cast<float>(Utility::SaturatingAdd(recordedY, Vertical() ? offset : 0));
    }
    ++frameCount;
}

bool OnceShakeEffect::IsFinished()
{
    const bool hasTarget = characterTarget != nullptr || boardTarget != nullptr;
    if (!hasTarget || finished == 1) return true;
    if (frameCount < Frames) return false;
    // A target may have left the stage at the end of this last update pass.
    if (Present(characterTarget)) Restore(characterTarget);
    if (Present(boardTarget)) Restore(boardTarget);
    return true;
}

void OnceShakeEffect::Finalize()
{
    if (Present(characterTarget)) Restore(characterTarget);
    if (Present(boardTarget)) Restore(boardTarget);
}

// ---- the whole screen ----

void AllShakeEffect::Initialize()
{
    Objects::ObjectManager* objects = Stage();
    // One child per listed layer holding any object. A child that finds no target is still kept
    // and is dropped on its first Update.
    for (std::string_view layerName : AllShakeLayers) {
        if (LayerObjects(objects, layerName).empty()) continue;
        auto* child = new ShakeEffect();
        child->position = std::string(layerName);
        child->placedIn = objects;
        child->Initialize();
        children.push_back(child);
    }
}

void AllShakeEffect::Update()
{
    // A finished child is finalized, deleted and erased; erase returns the next iterator, so no
    // child is skipped.
    for (auto it = children.begin(); it != children.end();) {
        ShakeEffect* child = *it;
        child->Update();
        if (child->IsFinished()) {
            child->Finalize();
            delete child;
            it = children.erase(it);
        } else {
            ++it;
        }
    }
}

void AllShakeEffect::Finalize()
{
    for (ShakeEffect* child : children) {
        child->Finalize();
        delete child;
    }
    // Clearing makes the destructor's repeat call do nothing.
    children.clear();
}

}  // namespace Effects
