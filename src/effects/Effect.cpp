#include "effects/Effect.h"

#include "effects/EffectManager.h"

namespace Effects {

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
    return manager != nullptr && manager->currentObjects ? manager->currentObjects() : nullptr;
}

}  // namespace Effects
