#pragma once

// The effect manager: the table of effect creators by script name (filled from the start-up
// registrations), creation of an effect and its placement on a layer of the current scene,
// removal of finished effects once per frame and on request, the running screen transition a
// script waits for, and which effects are kept in save data.

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "effects/Effect.h"
#include "utility/Singleton.h"

namespace Objects {
class ObjectManager;
}

namespace Effects {

using EffectCreator = Effect* (*)();

// One row of a save slot's effect data: what the effect command was given.
struct SavedEffect {
    std::string position;
    std::string className;  // the script name
    std::string argument;
    bool operator==(const SavedEffect&) const = default;
};

// The names whose effects start or end a screen transition (the script waits for them).
extern const std::array<std::string_view, 10> TransitionEffectNames;
// The names whose effects are written to a save slot and created again when it is loaded.
extern const std::array<std::string_view, 18> LastingEffectNames;

// While it lives, every object an effect of these layers holds away from where it stands (a
// shake) is back at that place, so that a save or snapshot writes where it rests; then each goes
// back where the effect had it.
class StageAtRest {
public:
    explicit StageAtRest(Objects::ObjectManager* objects);
    ~StageAtRest();
    StageAtRest(const StageAtRest&) = delete;
    StageAtRest& operator=(const StageAtRest&) = delete;

private:
    struct Moved {
        Objects::Object* object;
        float x;
        float y;
    };
    std::vector<Moved> moved_;
};

class EffectManager : public Utility::Singleton<EffectManager> {
public:
    EffectManager();
    ~EffectManager() override;

    // During static initialisation: one record per effect class in the effect registry file.
    static void RegisterEffect(const std::string& name, EffectCreator creator);
    // Once at start-up: the registry from the registrations (the first creator of a name wins);
    // the file is deleted, and no transition is running.
    void LoadRegistrations();

    // A new effect of that script name with its argument and position, initialized and not yet
    // placed; null when the name is not registered. With `objects` the effect is bound to those
    // layers before its Initialize, so it finds its targets there whichever scene is current (a
    // slot restored while the load screen is still current).
    Effect* CreateEffect(const std::string& name, const std::string& argument, const std::string& position);
    Effect* CreateEffect(const std::string& name, const std::string& argument, const std::string& position,
                         Objects::ObjectManager& objects);
    // Appends the effect to the layer its GetLayer names (once); false when no layer took it.
    bool AddToLayer(Effect* effect);
    bool AddToLayer(Effect* effect, Objects::ObjectManager& objects);
    // At most this many effects run on one scene's layers; a placement beyond is refused (null,
    // one log line until an effect is placed again).
    static constexpr std::size_t MaxLiveEffects = 64;
    static std::size_t LiveEffects(const Objects::ObjectManager& objects);
    // CreateEffect then AddToLayer; an effect that no layer takes is finalized and deleted at once
    // (null is returned then, as for an unknown name).
    Effect* CreateAndPlace(const std::string& name, const std::string& argument, const std::string& position);
    Effect* CreateAndPlace(const std::string& name, const std::string& argument, const std::string& position,
                           Objects::ObjectManager& objects);

    static bool IsTransitionName(std::string_view name);
    static bool IsLastingEffect(const Effect* effect);

    // Once per frame after the scene's update: every finished effect of the current scene goes.
    void RemoveFinished();
    void RemoveFinished(Objects::ObjectManager& objects);
    // Takes the effect off its layer, finalizes and deletes it.
    void RemoveEffect(Effect* effect);
    // Every effect of the given scene's layers (the current scene's without one) goes, finished
    // or not. A transition cut short this way gives the story window its input back.
    void RemoveAll();
    void RemoveAll(Objects::ObjectManager& objects);

    // The lasting effects of the current scene (or of the given layers), layer by layer in
    // drawing order, as save rows.
    std::vector<SavedEffect> LastingEffectRows() const;
    std::vector<SavedEffect> LastingEffectRows(const Objects::ObjectManager& objects) const;
    // A loaded slot's rows: each effect is created anew and placed (on the current scene or the
    // given layers); unknown names are skipped.
    void RestoreEffects(const std::vector<SavedEffect>& rows);
    void RestoreEffects(const std::vector<SavedEffect>& rows, Objects::ObjectManager& objects);

    // True while the running transition still covers or uncovers the screen: the script waits.
    bool TransitionRunning() const;
    // The end of a transition: the message window of the story whose layers these are (the
    // current scene's without them) takes clicks again.
    void ReleaseStoryInput(Objects::ObjectManager* objects = nullptr);

    bool IsRegistered(const std::string& name) const { return registry_.count(name) != 0; }
    std::vector<std::string> RegisteredNames() const;

    // The object lists of the current scene, and the switch of the input of the message window
    // of the story that owns the given layers (the current scene's when null: a load may delete
    // a story's objects while another screen is current); both installed by the screens above
    // (none: no scene, nothing to switch).
    std::function<Objects::ObjectManager*()> currentObjects;
    std::function<void(Objects::ObjectManager*, int)> setStoryInputOff;

    // The transition start or end effect the script waits for; not owned, null when none.
    Effect* currentTransition = nullptr;

private:
    Objects::ObjectManager* CurrentObjects() const;
    Effect* Create(const std::string& name, const std::string& argument, const std::string& position,
                   Objects::ObjectManager* objects);
    // Takes the effect off its layer in `objects`, finalizes and deletes it.
    void Destroy(Effect* effect, Objects::ObjectManager* objects);
    // Destroys every chosen effect of the layers, layer 0 first and in drawing order.
    void RemoveWhere(Objects::ObjectManager& objects, const std::function<bool(Effect&)>& chosen);

    std::map<std::string, EffectCreator> registry_;
    bool limitReported_ = false;
};

}  // namespace Effects
