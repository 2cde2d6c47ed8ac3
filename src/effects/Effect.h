#pragma once

// The base of every screen effect: a display object with a script name (the object's name), the
// script's "argument" and "position" texts, a screen point, the layer it lives on and whether it
// may be removed.

#include <memory>
#include <string>
#include <vector>

#include "objects/Object.h"

namespace Objects {
class ObjectManager;
}

namespace Effects {

class Effect : public Objects::Object {
public:
    Effect();
    // Clears the effect manager's running transition when it is this effect, whoever deletes it.
    ~Effect() override;

    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    void DrawWithParent(const Objects::Transform* parent) override {}
    void Draw() override {}

    // True once the effect may be taken off its layer and deleted.
    virtual bool IsFinished() = 0;

    // An object the effect holds away from where it stands (a shake), and that place.
    struct Displaced {
        Objects::Object* object = nullptr;
        float restX = 0.0f;
        float restY = 0.0f;
    };
    // Appends what the effect holds away now; the base holds nothing.
    virtual void CollectDisplaced(std::vector<Displaced>& out) const {}

    // The layer (0 to 21) the effect lives on; anything else places it nowhere.
    virtual int GetLayer() { return 0; }

    std::string GetArgument() const { return argument; }
    std::string GetPosition() const { return position; }

    // The object lists the effect works on: the ones it was placed in, else the current scene's.
    Objects::ObjectManager* Stage() const;

    // A handle that notices when this effect has been deleted.
    std::weak_ptr<Effect*> Lifetime() const { return lifetime_; }

    int pointX = 0;
    int pointY = 0;
    std::string argument;
    std::string position;
    // Set when the manager creates the effect for given layers, and when it places it.
    Objects::ObjectManager* placedIn = nullptr;

private:
    std::shared_ptr<Effect*> lifetime_;
};

// Every object the effects on these layers hold away from where it stands, with that place,
// layer by layer in drawing order.
std::vector<Effect::Displaced> DisplacedOnStage(const Objects::ObjectManager& objects);

// A non-owning reference to an effect that reads as null once the effect is deleted.
template <class T>
class EffectRef {
public:
    EffectRef() = default;
    explicit EffectRef(T* effect) { Reset(effect); }
    void Reset(T* effect = nullptr)
    {
        effect_ = effect;
        lifetime_ = effect != nullptr ? effect->Lifetime() : std::weak_ptr<Effect*>();
    }
    T* Get() const { return lifetime_.expired() ? nullptr : effect_; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    T* effect_ = nullptr;
    std::weak_ptr<Effect*> lifetime_;
};

}  // namespace Effects
