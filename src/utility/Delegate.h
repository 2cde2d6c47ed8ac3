#pragma once

namespace Utility {

// A control raises numbered events to the delegates registered with it; each delegate calls one
// member function of its target with the control as sender. The control owns its delegates.
template <class TSender>
class DelegateBase {
public:
    // Controls delete their delegates through this base.
    virtual ~DelegateBase() = default;
    virtual void Invoke(TSender* sender) = 0;
};

template <class T, class TSender>
class Delegate : public DelegateBase<TSender> {
public:
    using Method = void (T::*)(TSender*);

    Delegate(T* target, Method method) : target_(target), method_(method) {}

    void Invoke(TSender* sender) override
    {
        if (target_ == nullptr || method_ == nullptr) return;
        (target_->*method_)(sender);
    }

private:
    T* target_;
    Method method_;
};

}  // namespace Utility
