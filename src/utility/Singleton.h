#pragma once

#include <typeinfo>

namespace Utility {

// Tests watch managers come and go through this hook: called after a manager has been published
// (created true) and before it is cleared (created false). Window thread only.
using SingletonObserver = void (*)(const std::type_info& type, bool created);
inline SingletonObserver singletonObserver = nullptr;

// One published instance per manager class. The owner creates and deletes managers explicitly,
// in the engine's fixed start-up and shutdown order; nothing is created on first use, so the
// accessor is null before the owner made the manager and after it deleted it.
template <class T>
class Singleton {
public:
    static T* GetInstance() { return static_cast<T*>(instance_); }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton()
    {
        // The base pointer is kept: T is not constructed yet, so no downcast may happen here.
        instance_ = this;
        if (singletonObserver != nullptr) singletonObserver(typeid(T), true);
    }
    virtual ~Singleton()
    {
        if (singletonObserver != nullptr) singletonObserver(typeid(T), false);
        // A later instance of the same class may already have been published; leave that one.
        if (instance_ == this) instance_ = nullptr;
    }

private:
    static inline Singleton* instance_ = nullptr;
};

}  // namespace Utility
