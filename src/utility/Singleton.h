#pragma once

namespace Utility {

// One published instance per manager class. The owner creates and deletes managers explicitly,
// in the engine's fixed start-up and shutdown order; nothing is created on first use, so the
// accessor is null before the owner made the manager and after it deleted it.
template <class T>
class Singleton {
public:
    static T* GetInstance() { return instance_; }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() { instance_ = static_cast<T*>(this); }
    virtual ~Singleton()
    {
        // A later instance of the same class may already have been published; leave that one.
        if (instance_ == static_cast<T*>(this)) instance_ = nullptr;
    }

private:
    static inline T* instance_ = nullptr;
};

}  // namespace Utility
