#pragma once

// The display objects of one scene on the 22 drawing layers: per-frame update and draw in layer
// order, deferred deletion, lookups by name, layer anchors and the routing of a left-button
// press to the topmost control under the pointer.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "input/InputManager.h"
#include "input/Listeners.h"
#include "objects/Object.h"
#include "utility/SharedConstants.h"

namespace Objects {

struct LayerPoint {
    int x = 0;
    int y = 0;
    bool operator==(const LayerPoint&) const = default;
};

class ObjectManager : public Input::IMouseListener, public Input::IKeyboardListener {
public:
    ObjectManager();
    ~ObjectManager() override;
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    void AddObject(Object* object, int layer);
    void RemoveObject(Object* object, int layer);
    void MarkForDelete(Object* object);
    // Carries out the queued deletions now rather than at the end of the next update.
    void DeleteMarkedObjects() { RunPendingDeletions(); }
    Object* FindObject(int layer, std::string_view name) const;
    Object* FindObjectInAllLayers(std::string_view name) const;
    void GetLayerObjects(int layer, std::vector<Object*>& out) const;

    void Update();
    void Draw();
    void DrawLayersBelowUI();
    void DeleteAllObjects();
    void Release();
    // Every object of the layers first to last is finalized and deleted at once.
    void DeleteLayers(int first, int last);

    static int GetLayerIndex(std::string_view layerName) { return FindLayerIndex(layerName); }
    static LayerPoint GetLayerPosition(int layer);

    void AttachLayerToVoice(std::string_view layerName, const std::string& soundName);
    // The layer's characters (pictures) that are not leaving yet start to leave; those already
    // leaving fade on as they were, within MaxLeavingPerLayer. Characters hidden at once take
    // those already leaving with them.
    void HideCharacters(int layer, int immediately);
    void FadeOutEventImages(int layer);

    // The most objects of one kind fading out to leave one layer together. Each is drawn every
    // frame until its fade ends, so a script that takes objects off faster than they fade (a
    // replacement or a clear in a loop without a wait) would pile them up; a story's own overlaps
    // (a clear's slow fade under the next picture, a few quick replacements) stay within it.
    static constexpr std::size_t MaxLeavingPerLayer = 4;

    // Called wherever more of a layer's objects of kind T start to leave (a replacement, a clear,
    // a transparent move): of those fading out to leave (Object::Leaving), the oldest beyond
    // MaxLeavingPerLayer (first in the layer's order, drawn beneath the others) are deleted now.
    // Logged once until the layer is within the bound again.
    template <class T = Object>
    void BoundLeaving(int layer)
    {
        BoundLeavingWhere(layer, OfKind<T>());
    }
    void BoundLeavingWhere(int layer, const std::function<bool(const Object&)>& ofKind);

    void OnLeftButtonDown(Input::Point& point) override;

    // 0: presses are not handed to this manager's controls (its screen is not the one the
    // player sees, or a dialog stands over it). The owner of the manager sets it.
    int inputEnabled = 1;

    // Whether the object stands in one of this manager's layer lists.
    bool Holds(const Object* object) const;
    const std::vector<Object*>& PendingDeletions() const { return pending_; }

    // Objects that end their own life (fade-outs) ask here: the object is queued on the live
    // manager whose layers hold it, and left alone when none does.
    static void MarkForDeleteWhereHeld(Object* object);

    // Run first by DeleteAllObjects: the effects leave through their own manager, which takes the
    // boards they placed on the layers with them, so nothing is deleted twice.
    static inline std::function<void(ObjectManager&)> beforeDeleteAll;

private:
    template <class T>
    static std::function<bool(const Object&)> OfKind()
    {
        return [](const Object& object) { return dynamic_cast<const T*>(&object) != nullptr; };
    }
    void RunPendingDeletions();
    // Deletes the oldest objects of the layer for which `ofKind` holds that are leaving, all but
    // the newest `keep` of them; how many it deleted.
    std::size_t SendOffOldestLeaving(int layer, const std::function<bool(const Object&)>& ofKind, std::size_t keep);
    void DrawLayers(int count);

    std::vector<std::vector<Object*>> layers_;
    std::vector<Object*> pending_;
    bool listening_ = false;
    // Per layer: the bound on leaving objects bit and was logged, and has not been met since.
    std::vector<bool> leavingBoundReported_ = std::vector<bool>(LayerCount, false);
};

}  // namespace Objects
