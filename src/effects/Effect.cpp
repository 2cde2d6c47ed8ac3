/*
 * Each effect owns a shared token whose weak copies, handed out by Lifetime and used by EffectRef,
 * expire when the effect is destroyed. The destructor also clears the manager's currentTransition
 * when it points here. Stage and DisplacedOnStage let code find the object lists an effect acts on
 * and the objects effects hold out of place.
 */
#include "effects/Effect.h"

#include "effects/EffectManager.h"
#include "objects/ObjectManager.h"
#include "utility/SharedConstants.h"

namespace Effects {

// The token dies with the effect, so every weak_ptr taken from Lifetime then reads as expired.
Effect::Effect() : lifetime_(std::make_shared<Effect*>(this)) {}

Effect::~Effect()
{
    if (auto* manager = EffectManager::GetInstance(); manager != nullptr && manager->currentTransition == this) {
        manager->currentTransition = nullptr;
    }
}

Objects::ObjectManager* Effect::Stage() const
{
    if (placedIn != nullptr) return placedIn;
    auto* manager = EffectManager::GetInstance();
    // The result is null when there is no placedIn, no manager, or no currentObjects function set.
    return manager != nullptr && manager->currentObjects ? manager->currentObjects() : nullptr;
}

std::vector<Effect::Displaced> DisplacedOnStage(const Objects::ObjectManager& objects)
{
    std::vector<Effect::Displaced> displaced;
    for (int layer = 0; layer < LayerCount; ++layer) {
        std::vector<Objects::Object*> list;
        objects.GetLayerObjects(layer, list);
        for (Objects::Object* object : list) {
            // Only objects that are Effects are asked; other objects are skipped.
            if (const auto* effect = dynamic_cast<const Effect*>(object)) effect->CollectDisplaced(displaced);
        }
    }
    return displaced;
}

}  // namespace Effects
