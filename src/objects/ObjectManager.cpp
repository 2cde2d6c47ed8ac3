/*
 * Keeps one scene's objects as owned pointers in one list per layer: each Update runs every object
 * layer by layer from 0 upward and then deletes what was queued, and drawing follows the same
 * order. Objects leave through the queue, or at once when whole layers are emptied, everything is
 * deleted, or too many are fading out on one layer. Each manager registers itself for input and in
 * a program-wide list on construction; Release undoes the input registration and deletes
 * everything, and the destructor calls it. A left press goes to the first control found under the
 * pointer, searching from the highest layer down.
 */
#include "objects/ObjectManager.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "debug/DebugManager.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "setting/SettingManager.h"

namespace Objects {

namespace {

// Every manager alive, so that an object ending its own life finds the one that holds it.
std::vector<ObjectManager*>& LiveManagers()
{
    // One list for the whole program; constructors add to it and destructors take the manager out.
    static std::vector<ObjectManager*> managers;
    return managers;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < LayerCount; }

}  // namespace

// One empty list per layer; AddObject and the lookups rely on the layer index being within it.
ObjectManager::ObjectManager() : layers_(LayerCount)
{
    if (auto* input = Input::InputManager::GetInstance()) {
        input->AddMouseListener(this);
        input->AddKeyboardListener(this);
    }
    listening_ = true;
    LiveManagers().push_back(this);
}

ObjectManager::~ObjectManager()
{
    // Release deletes every object and unregisters from input before the manager leaves the live
    // list.
    Release();
    pending_.clear();
    auto& live = LiveManagers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void ObjectManager::AddObject(Object* object, int layer)
{
    // After Release the layer lists are gone, so this and the other layer calls do nothing. An
    // object already in this layer is not added twice.
    if (object == nullptr || !ValidLayer(layer) || layers_.empty()) return;
    auto& list = layers_[layer];
    if (std::find(list.begin(), list.end(), object) != list.end()) return;
    list.push_back(object);
    object->layer = layer;
}

void ObjectManager::RemoveObject(Object* object, int layer)
{
    if (object == nullptr || !ValidLayer(layer) || layers_.empty()) return;
    auto& list = layers_[layer];
    // Only takes the pointer out of the list; the object is not deleted, and its layer field keeps
    // its old value.
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

void ObjectManager::MarkForDelete(Object* object)
{
    if (object == nullptr) return;
    // A pointer is queued at most once, so RunPendingDeletions deletes it at most once.
    if (std::find(pending_.begin(), pending_.end(), object) != pending_.end()) return;
    pending_.push_back(object);
}

Object* ObjectManager::FindObject(int layer, std::string_view name) const
{
    if (!ValidLayer(layer) || layers_.empty()) return nullptr;
    const auto& list = layers_[layer];
    // From the end of the list, so of several objects with the same name the one added last is
    // found.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->name == name) return *it;
    }
    return nullptr;
}

Object* ObjectManager::FindObjectInAllLayers(std::string_view name) const
{
    // Layers are searched from 0 upward, so the lowest layer with a match wins.
    for (int layer = 0; layer < static_cast<int>(layers_.size()); ++layer) {
        if (Object* found = FindObject(layer, name)) return found;
    }
    return nullptr;
}

void ObjectManager::GetLayerObjects(int layer, std::vector<Object*>& out) const
{
    if (!ValidLayer(layer) || layers_.empty()) return;
    // Appends without clearing `out`, so several layers can be gathered into one vector.
    out.insert(out.end(), layers_[layer].begin(), layers_[layer].end());
}

bool ObjectManager::Holds(const Object* object) const
{
    for (const auto& list : layers_) {
        if (std::find(list.begin(), list.end(), object) != list.end()) return true;
    }
    return false;
}

void ObjectManager::Update()
{
    // Index loops: an update may append objects, which are updated in the same pass.
    for (std::size_t layer = 0; layer < layers_.size(); ++layer) {
        for (std::size_t i = 0; i < layers_[layer].size(); ++i) layers_[layer][i]->Update();
    }
    RunPendingDeletions();
}

void ObjectManager::RunPendingDeletions()
{
    // An object is deleted only by the manager that holds it; a pointer queued here for an
    // object this manager does not hold (or no longer holds) is dropped, never deleted.
    std::vector<Object*> pending;
    // Swapped out first: objects queued while these are deleted wait for the next run instead of
    // changing the list being walked.
    pending.swap(pending_);
    for (Object* object : pending) {
        if (!Holds(object)) continue;
        // Erased from every layer before deletion, so no list keeps a dangling pointer.
        for (auto& list : layers_) list.erase(std::remove(list.begin(), list.end(), object), list.end());
        delete object;
    }
}

void ObjectManager::DrawLayers(int count)
{
    for (int layer = 0; layer < count && layer < static_cast<int>(layers_.size()); ++layer) {
        for (std::size_t i = 0; i < layers_[layer].size(); ++i) {
            Object* object = layers_[layer][i];
            if (object->visible == 1) object->Draw();
        }
    }
}

void ObjectManager::Draw() { DrawLayers(LayerCount); }

// Layers 0 to 19 only; layer 20 and those above it are not drawn here.
void ObjectManager::DrawLayersBelowUI() { DrawLayers(20); }

void ObjectManager::DeleteAllObjects()
{
    // Run only while the layer lists exist, so not again after Release.
    if (beforeDeleteAll && !layers_.empty()) beforeDeleteAll(*this);
    for (auto& list : layers_) {
        std::vector<Object*> objects;
        // Each list is swapped out before its objects are finalized, so during Finalize the layer
        // already reads as empty.
        objects.swap(list);
        for (Object* object : objects) {
            object->Finalize();
            delete object;
        }
    }
    // Queued pointers would otherwise be deleted a second time by the next update.
    pending_.clear();
}

void ObjectManager::DeleteLayers(int first, int last)
{
    // The range is clamped: DeleteLayers(-3, 1) empties layers 0 and 1, and a first above last
    // empties none.
    for (int layer = std::max(first, 0); layer <= last && layer < static_cast<int>(layers_.size()); ++layer) {
        std::vector<Object*> objects;
        objects.swap(layers_[layer]);
        for (Object* object : objects) {
            // Taken out of the queue so that the next update does not delete it a second time.
            pending_.erase(std::remove(pending_.begin(), pending_.end(), object), pending_.end());
            object->Finalize();
            delete object;
        }
    }
}

void ObjectManager::Release()
{
    // The flag makes a second Release unregister nothing, and with the lists cleared it finds
    // nothing to delete.
    if (listening_) {
        if (auto* input = Input::InputManager::GetInstance()) {
            input->RemoveMouseListener(this);
            input->RemoveKeyboardListener(this);
        }
        listening_ = false;
    }
    DeleteAllObjects();
    layers_.clear();
}

LayerPoint ObjectManager::GetLayerPosition(int layer)
{
    const auto* settings = Setting::SettingManager::GetInstance();
    // Layer 20, negative layers and those past the last give (0, 0); the others take their anchor
    // from the position settings.
    if (settings == nullptr || layer < 0 || layer == 20 || layer >= LayerCount) return {};
    const Setting::SettingPoint point = settings->position.AnchorOfLayer(layer);
    return {point.x, point.y};
}

void ObjectManager::AttachLayerToVoice(std::string_view layerName, const std::string& soundName)
{
    const int layer = GetLayerIndex(layerName);
    if (!ValidLayer(layer) || layers_.empty()) return;
    auto* sound = Audio::SoundManager::GetInstance();
    if (sound == nullptr) return;
    // Only objects that are gain listeners are attached; the others on the layer are passed over.
    for (Object* object : layers_[layer]) {
        if (auto* listener = dynamic_cast<Audio::SoundManager::IGainListener*>(object)) {
            sound->AddGainListener(soundName, *listener);
        }
    }
}

std::size_t ObjectManager::SendOffOldestLeaving(int layer, const std::function<bool(const Object&)>& ofKind,
                                                std::size_t keep)
{
    if (!ValidLayer(layer) || layers_.empty()) return 0;
    std::vector<Object*> leaving;
    for (Object* object : layers_[layer]) {
        // Gathered in layer order, oldest first; without a kind filter every leaving object
        // counts.
        if (object->Leaving() && (!ofKind || ofKind(*object))) leaving.push_back(object);
    }
    if (leaving.size() <= keep) return 0;
    // Keeps the oldest beyond `keep`: with 6 leaving and keep 4, the first 2 remain here and are
    // deleted.
    leaving.resize(leaving.size() - keep);
    // Only these go now; whatever else is queued waits for the end of the update as before.
    auto& list = layers_[layer];
    for (Object* object : leaving) {
        list.erase(std::remove(list.begin(), list.end(), object), list.end());
        pending_.erase(std::remove(pending_.begin(), pending_.end(), object), pending_.end());
        delete object;
    }
    return leaving.size();
}

void ObjectManager::BoundLeavingWhere(int layer, const std::function<bool(const Object&)>& ofKind)
{
    if (!ValidLayer(layer) || layers_.empty()) return;
    const std::size_t sentOff = SendOffOldestLeaving(layer, ofKind, MaxLeavingPerLayer);
    // Nothing over the bound: clear the flag so the next overflow is logged again.
    if (sentOff == 0) {
        leavingBoundReported_[layer] = false;
        return;
    }
    if (leavingBoundReported_[layer]) return;
    leavingBoundReported_[layer] = true;
    Debug::DebugManager::Log("layer " + std::to_string(layer) + ": " + std::to_string(MaxLeavingPerLayer) +
                             " objects fade out to leave it already; the oldest " + std::to_string(sentOff) +
                             " went at once");
}

void ObjectManager::HideCharacters(int layer, int immediately)
{
    if (!ValidLayer(layer) || layers_.empty()) return;
    // Skipping, what was leaving goes at once with the rest.
    if (immediately != 0) SendOffOldestLeaving(layer, OfKind<Character>(), 0);
    // Hiding at once ends in a deletion request; take a copy so the walk is unaffected.
    const std::vector<Object*> objects = layers_[layer];
    for (Object* object : objects) {
        auto* character = dynamic_cast<Character*>(object);
        if (character == nullptr || character->state == CharacterFadingOutDelete) continue;
        // Hide's first argument is 1 when `immediately` is 0, and 0 otherwise.
        character->Hide(immediately == 0 ? 1 : 0, 10);
    }
    // Deletions requested by immediate hides happen here, before the bound counts what is still
    // leaving.
    RunPendingDeletions();
    BoundLeaving<Character>(layer);
}

void ObjectManager::FadeOutEventImages(int layer)
{
    if (!ValidLayer(layer) || layers_.empty()) return;
    for (Object* object : layers_[layer]) {
        auto* picture = dynamic_cast<EventImage*>(object);
        // One already leaving (a clear's fade) keeps its own pace.
        if (picture == nullptr || picture->fadeState == EventImageFadingOutDelete) continue;
        picture->fadeStep = 16;
        picture->fadeState = EventImageFadingOutDelete;
    }
    // Bounded after every picture of the layer has been set leaving, so the oldest beyond the
    // limit go at once.
    BoundLeaving<EventImage>(layer);
}

void ObjectManager::OnLeftButtonDown(Input::Point& point)
{
    // With input disabled the press goes to no control of this manager.
    if (inputEnabled == 0) return;
    // Layers from the highest index down and each layer in list order; the first control whose
    // rectangle holds the point gets the press and no other does.
    for (int layer = static_cast<int>(layers_.size()) - 1; layer >= 0; --layer) {
        for (Object* object : layers_[layer]) {
            Input::IMouseListener* control = object->PressListener();
            if (control == nullptr) continue;
            // Truncated toward zero: x 10.7 with offsetX -3 gives left 7.
            const int left = TruncatedSum(object->x, object->offsetX);
            const int top = TruncatedSum(object->y, object->offsetY);
            if (RectContains(left, top, object->GetWidth(), object->GetHeight(), point.x, point.y)) {
                control->OnLeftButtonDown(point);
                return;
            }
        }
    }
}

void ObjectManager::MarkForDeleteWhereHeld(Object* object)
{
    if (object == nullptr) return;
    // Managers are asked in order of construction; the first that holds the object queues it.
    for (ObjectManager* manager : LiveManagers()) {
        if (manager->Holds(object)) {
            manager->MarkForDelete(object);
            return;
        }
    }
}

}  // namespace Objects
