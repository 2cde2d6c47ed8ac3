/*
 * Maps effect names to creator functions, builds effects, and places them on the layers of an
 * ObjectManager. Creators register in a process-wide registry; LoadRegistrations copies them into
 * this manager's registry_, which Create looks up. Every removal goes through Destroy, which takes
 * the effect off its layer, finalizes and deletes it, and gives story input back if it was the
 * running transition. Lasting effects are saved as rows and rebuilt through CreateAndPlace, under
 * the same live-effect limit.
 */
#include "effects/EffectManager.h"

#include <algorithm>
#include <unordered_set>

#include "debug/DebugManager.h"
#include "effects/ExchangeEffects.h"
#include "objects/ObjectManager.h"
#include "utility/RecordListFile.h"
#include "utility/SharedConstants.h"

namespace Effects {

// Defined beside the registrations of the built-in effects: referencing it keeps them linked.
int BuiltInEffectCount();

const std::array<std::string_view, 10> TransitionEffectNames = {
    "場面転換開始", "場面転換終了", "ゆっくり暗転", "ゆっくり暗転終了", "フェード開始左から",
    "フェード終了左から", "フェードアウト開始", "フェードアウト終了", "フェードイン開始", "フェードイン終了",
};

// Only membership is tested, so a name listed twice changes nothing.
const std::array<std::string_view, 18> LastingEffectNames = {
    "背景フェード", "黒い霧", "集中線", "回想", "テレビ画面", "バラ", "赤く点滅", "ウイルス発生中", "ウイルス噴射",
    "紙ふぶき２", "砂煙", "疾走", "黒バラ", "雨", "背景ランプ", "背景星", "砂煙", "シルエット",
};

namespace {

Utility::FactoryRegistry<EffectCreator>& Registrations()
{
    // This is a function-local static, built on first use, so registrations made during static
    // initialization find it ready.
    static Utility::FactoryRegistry<EffectCreator> registry;
    return registry;
}

// What the registry file held, kept for the process: the file is read once, every later manager
// (tests make several) builds its table from the same records.
std::vector<std::pair<std::string, EffectCreator>>& LoadedRegistrations()
{
    static std::vector<std::pair<std::string, EffectCreator>> loaded;
    return loaded;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < LayerCount; }

bool InLayer(Objects::ObjectManager& objects, int layer, const Objects::Object* object)
{
    std::vector<Objects::Object*> list;
    objects.GetLayerObjects(layer, list);
    // Each check copies the layer's list and searches it linearly.
    return std::find(list.begin(), list.end(), object) != list.end();
}

}  // namespace

EffectManager::EffectManager()
{
    (void)BuiltInEffectCount();
    // Each new manager replaces this hook, so effects are finalized and deleted through Destroy
    // before the object manager deletes everything.
    Objects::ObjectManager::beforeDeleteAll = [](Objects::ObjectManager& objects) {
        if (auto* manager = EffectManager::GetInstance()) manager->RemoveAll(objects);
    };
}

EffectManager::~EffectManager()
{
    // Clearing the hook stops a later delete-all from reaching this manager.
    Objects::ObjectManager::beforeDeleteAll = nullptr;
    registry_.clear();
    currentTransition = nullptr;
}

void EffectManager::RegisterEffect(const std::string& name, EffectCreator creator)
{
    Registrations().Register(name, creator);
}

void EffectManager::LoadRegistrations()
{
    auto& loaded = LoadedRegistrations();
    for (auto& entry : Registrations().Load()) loaded.push_back(std::move(entry));
    // emplace never overwrites, so when a name appears twice the first creator loaded wins.
    for (const auto& [name, creator] : loaded) registry_.emplace(name, creator);  // the first one stays
    currentTransition = nullptr;
}

std::vector<std::string> EffectManager::RegisteredNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : registry_) names.push_back(entry.first);
    return names;
}

Objects::ObjectManager* EffectManager::CurrentObjects() const
{
    return currentObjects ? currentObjects() : nullptr;
}

Effect* EffectManager::CreateEffect(const std::string& name, const std::string& argument, const std::string& position)
{
    return Create(name, argument, position, nullptr);
}

Effect* EffectManager::CreateEffect(const std::string& name, const std::string& argument, const std::string& position,
                                    Objects::ObjectManager& objects)
{
    return Create(name, argument, position, &objects);
}

Effect* EffectManager::Create(const std::string& name, const std::string& argument, const std::string& position,
                              Objects::ObjectManager* objects)
{
    const auto found = registry_.find(name);
    // An unknown name or a null creator creates nothing.
    if (found == registry_.end() || found->second == nullptr) return nullptr;
    Effect* effect = found->second();
    if (effect == nullptr) return nullptr;
    effect->argument = argument;
    effect->position = position;
    // These fields are set before Initialize, so Initialize can read the name, argument, position
    // and placement. The overload without objects leaves placedIn null.
    effect->name = name;
    effect->placedIn = objects;
    effect->Initialize();
    return effect;
}

bool EffectManager::AddToLayer(Effect* effect)
{
    Objects::ObjectManager* objects = CurrentObjects();
    return effect != nullptr && objects != nullptr && AddToLayer(effect, *objects);
}

bool EffectManager::AddToLayer(Effect* effect, Objects::ObjectManager& objects)
{
    if (effect == nullptr) return false;
    const int layer = effect->GetLayer();
    if (!ValidLayer(layer)) return false;
    objects.AddObject(effect, layer);
    // AddObject's success is checked by membership. Only then are the layer and list recorded, and
    // Destroy falls back to that layer.
    if (!InLayer(objects, layer, effect)) return false;
    effect->layer = layer;
    effect->placedIn = &objects;
    return true;
}

Effect* EffectManager::CreateAndPlace(const std::string& name, const std::string& argument,
                                      const std::string& position)
{
    Objects::ObjectManager* objects = CurrentObjects();
    return objects != nullptr ? CreateAndPlace(name, argument, position, *objects) : nullptr;
}

std::size_t EffectManager::LiveEffects(const Objects::ObjectManager& objects)
{
    std::size_t live = 0;
    std::vector<Objects::Object*> list;
    for (int layer = 0; layer < LayerCount; ++layer) {
        list.clear();
        objects.GetLayerObjects(layer, list);
        // This counts every Effect on every layer, including finished ones that have not been
        // removed yet.
        for (const Objects::Object* object : list) live += dynamic_cast<const Effect*>(object) != nullptr ? 1 : 0;
    }
    return live;
}

Effect* EffectManager::CreateAndPlace(const std::string& name, const std::string& argument,
                                      const std::string& position, Objects::ObjectManager& objects)
{
    // A script that loops without waiting (or a save slot of endless rows) would start effects
    // without end, each frame slower than the one before.
    if (LiveEffects(objects) >= MaxLiveEffects) {
        // The refusal is logged once per run of refusals; a successful start clears the flag, so
        // the next time the limit is reached it is logged again.
        if (!limitReported_) {
            Debug::DebugManager::Log("effect " + name + " not started: " + std::to_string(MaxLiveEffects) +
                                     " effects are running already");
            limitReported_ = true;
        }
        return nullptr;
    }
    limitReported_ = false;
    Effect* effect = CreateEffect(name, argument, position, objects);
    if (effect == nullptr) return nullptr;
    // AddToLayer fails for a layer outside 0 to LayerCount-1 or when the object manager did not
    // keep the effect.
    if (!AddToLayer(effect, objects)) {
        // Nobody would ever update, remove or delete it.
        effect->Finalize();
        delete effect;
        return nullptr;
    }
    return effect;
}

bool EffectManager::IsTransitionName(std::string_view name)
{
    // This needs an exact match with one of the transition names.
    return std::find(TransitionEffectNames.begin(), TransitionEffectNames.end(), name) != TransitionEffectNames.end();
}

bool EffectManager::IsLastingEffect(const Effect* effect)
{
    return effect != nullptr &&
           std::find(LastingEffectNames.begin(), LastingEffectNames.end(), effect->name) != LastingEffectNames.end();
}

void EffectManager::Destroy(Effect* effect, Objects::ObjectManager* objects)
{
    // This is read before the delete, because the destructor clears currentTransition.
    const bool wasTransition = effect == currentTransition;
    if (objects != nullptr) {
        objects->RemoveObject(effect, effect->GetLayer());
        // If the effect is still held, as when GetLayer now returns a different layer from the one
        // it was placed on, it is removed again from the layer recorded at placement.
        if (objects->Holds(effect)) objects->RemoveObject(effect, effect->layer);
    }
    effect->Finalize();
    delete effect;  // the destructor forgets the current transition
    // A transition that ends by removal rather than by its main effect never gives the window
    // its input back on its own: do it here, so the script never stands with input off.
    if (wasTransition) ReleaseStoryInput(objects);
}

void EffectManager::RemoveFinished()
{
    if (Objects::ObjectManager* objects = CurrentObjects()) RemoveFinished(*objects);
}

void EffectManager::RemoveWhere(Objects::ObjectManager& objects, const std::function<bool(Effect&)>& chosen)
{
    std::vector<Objects::Object*> list;
    std::vector<EffectRef<Effect>> candidates;
    std::unordered_set<const Objects::Object*> onLayer;
    for (int layer = 0; layer < LayerCount; ++layer) {
        // The layer's effects as the walk starts, by handles that notice a deletion.
        list.clear();
        objects.GetLayerObjects(layer, list);
        candidates.clear();
        for (Objects::Object* object : list) {
            // Only Effects become candidates; other objects on the layer are left alone.
            if (auto* effect = dynamic_cast<Effect*>(object)) candidates.emplace_back(effect);
        }
        // Only a Finalize changes the layer during the walk: after one, the rest are checked
        // against the layer as it then stands.
        bool changed = false;
        bool checked = false;
        for (const EffectRef<Effect>& candidate : candidates) {
            Effect* effect = candidate.Get();
            if (effect == nullptr) continue;  // deleted by a Finalize earlier in this walk
            if (changed) {
                list.clear();
                objects.GetLayerObjects(layer, list);
                onLayer.clear();
                onLayer.insert(list.begin(), list.end());
                changed = false;
                checked = true;
            }
            // After a Destroy, an effect that is no longer on this layer, for instance because
            // another effect's Finalize took it off, is skipped.
            if (checked && onLayer.count(effect) == 0) continue;
            if (!chosen(*effect)) continue;
            Destroy(effect, &objects);
            changed = true;
        }
    }
}

void EffectManager::RemoveFinished(Objects::ObjectManager& objects)
{
    RemoveWhere(objects, [](Effect& effect) { return effect.IsFinished(); });
}

void EffectManager::RemoveEffect(Effect* effect)
{
    if (effect == nullptr) return;
    // The effect's own lists come first; otherwise it is removed from the current scene's.
    Objects::ObjectManager* objects = effect->placedIn != nullptr ? effect->placedIn : CurrentObjects();
    Destroy(effect, objects);
}

void EffectManager::RemoveAll()
{
    if (Objects::ObjectManager* objects = CurrentObjects()) RemoveAll(*objects);
}

void EffectManager::RemoveAll(Objects::ObjectManager& objects)
{
    bool transitionCut = false;
    RemoveWhere(objects, [&](Effect& effect) {
        // Any ExchangeEffect removed here releases input once after the walk, even when it was not
        // the current transition.
        if (dynamic_cast<ExchangeEffect*>(&effect) != nullptr) transitionCut = true;
        return true;
    });
    if (transitionCut) ReleaseStoryInput(&objects);
}

std::vector<SavedEffect> EffectManager::LastingEffectRows() const
{
    Objects::ObjectManager* objects = CurrentObjects();
    return objects != nullptr ? LastingEffectRows(*objects) : std::vector<SavedEffect>{};
}

std::vector<SavedEffect> EffectManager::LastingEffectRows(const Objects::ObjectManager& objects) const
{
    std::vector<SavedEffect> rows;
    for (int layer = 0; layer < LayerCount; ++layer) {
        std::vector<Objects::Object*> list;
        objects.GetLayerObjects(layer, list);
        for (Objects::Object* object : list) {
            const auto* effect = dynamic_cast<const Effect*>(object);
            // The row holds position, name and argument in that order; RestoreEffects reads the
            // name back as className.
            if (effect != nullptr && IsLastingEffect(effect)) rows.push_back({effect->position, effect->name, effect->argument});
        }
    }
    return rows;
}

void EffectManager::RestoreEffects(const std::vector<SavedEffect>& rows)
{
    if (Objects::ObjectManager* objects = CurrentObjects()) RestoreEffects(rows, *objects);
}

void EffectManager::RestoreEffects(const std::vector<SavedEffect>& rows, Objects::ObjectManager& objects)
{
    // Rows pass through the live-effect limit, and a row whose name is not registered is dropped
    // without notice.
    for (const SavedEffect& row : rows) CreateAndPlace(row.className, row.argument, row.position, objects);
}

StageAtRest::StageAtRest(Objects::ObjectManager* objects)
{
    if (objects == nullptr) return;
    for (const Effect::Displaced& entry : DisplacedOnStage(*objects)) {
        // The current place is recorded before the object is moved to its rest place; the
        // destructor puts it back.
        moved_.push_back({entry.object, entry.object->x, entry.object->y});
        entry.object->x = entry.restX;
        entry.object->y = entry.restY;
    }
}

StageAtRest::~StageAtRest()
{
    // Backwards: an object that two effects hold gets its own position from before back.
    for (auto it = moved_.rbegin(); it != moved_.rend(); ++it) {
        it->object->x = it->x;
        it->object->y = it->y;
    }
}

bool EffectManager::TransitionRunning() const
{
    if (currentTransition == nullptr) return false;
    const auto* exchange = dynamic_cast<const ExchangeEffect*>(currentTransition);
    // A current transition that is not an ExchangeEffect counts as not running.
    return exchange != nullptr && exchange->mode != ExchangeEffect::Idle;
}

void EffectManager::ReleaseStoryInput(Objects::ObjectManager* objects)
{
    // Without a setStoryInputOff function nothing happens; the 0 is passed along with the lists,
    // which may be null.
    if (setStoryInputOff) setStoryInputOff(objects, 0);
}

}  // namespace Effects
