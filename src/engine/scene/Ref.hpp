#pragma once
// Ref<T>: a handle to a scene object, component or other engine-owned value that
// reads as empty once its target has been destroyed. Targets derive from RefTarget,
// which owns a shared life flag; a Ref keeps only the flag alive, never the target.
#include <memory>
#include <string>
#include <type_traits>

namespace ember {

namespace detail {
struct LifeFlag {
    bool alive = true;
};
} // namespace detail

class RefTarget {
public:
    RefTarget() : life_(std::make_shared<detail::LifeFlag>()) {}
    RefTarget(const RefTarget&) = delete;
    RefTarget& operator=(const RefTarget&) = delete;
    virtual ~RefTarget() { life_->alive = false; }

    bool IsAlive() const { return life_->alive; }

    // A short description for traces and logs ("Lantern 3 (Lantern)", a value).
    virtual std::string Describe() const { return "object"; }

    // The owner declares the target gone before its memory is released, so every Ref
    // to it reads as empty from now on.
    void MarkDestroyed() { life_->alive = false; }

private:
    template <class T> friend class Ref;
    std::shared_ptr<detail::LifeFlag> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            ptr_ = target;
            life_ = static_cast<const RefTarget*>(target)->life_;
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // Empty once the target is destroyed.
    T* Get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() { ptr_ = nullptr; life_.reset(); }

    template <class U>
    Ref<U> As() const { return Ref<U>(dynamic_cast<U*>(Get())); }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<const detail::LifeFlag> life_;
};

} // namespace ember
