#pragma once
// A named object of a scene: an active flag, a transform and components. Objects are
// owned by their scene and handed around as Ref<GameObject>.
#include "engine/reactive/Signal.hpp"
#include "engine/reactive/Stream.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Transform.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ember {

class Scene;
class Collider;

class GameObject final : public RefTarget {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // "Parent/Child" from the scene root, as scene files refer to objects.
    std::string Path() const;
    // Path() == path, without putting the path together.
    bool HasPath(std::string_view path) const;
    Scene& GetScene() const { return *scene_; }

    bool ActiveSelf() const { return activeSelf_; }
    // Cached; forgotten for the whole subtree when an active flag or a parent changes.
    bool ActiveInHierarchy() const {
        return activity_ == Activity::Unknown ? ComputeActivity() : activity_ == Activity::Active;
    }
    void SetActive(bool active);

    Transform& GetTransform() { return *transform_; }
    const Transform& GetTransform() const { return *transform_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

    // The first component of class T (a derived class counts), or null.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()); t && c->IsAlive()) return t;
        return nullptr;
    }
    template <class T>
    bool Has() const { return GetComponent<T>() != nullptr; }
    template <class T>
    T* GetComponentInChildren() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Objects kept across scene loads survive when the next scene replaces this one.
    void KeepAcrossLoads() { keepAcrossLoads_ = true; }
    bool KeptAcrossLoads() const { return keepAcrossLoads_; }
    bool IsDestroyPending() const { return destroyPending_; }

    // Trigger contacts of this object's colliders, reported by the physics step.
    Stream<Collider&> TriggerEnter() { return Stream<Collider&>(triggerEnter_); }
    Stream<Collider&> TriggerExit() { return Stream<Collider&>(triggerExit_); }
    Signal<Collider&>& TriggerEnterSignal() { return triggerEnter_; }
    Signal<Collider&>& TriggerExitSignal() { return triggerExit_; }

private:
    friend class Scene;
    friend class Component;
    Component& Attach(std::unique_ptr<Component> c);
    friend class Transform;
    void HierarchyActiveChanged(bool nowActive);
    void Kill(); // the object and its components read as destroyed from now on
    bool ComputeActivity() const;
    void ForgetActivity();   // this object and every descendant
    void HierarchyChanged(); // a parent changed: activity afresh, frame lists updated

    Scene* scene_;
    std::string name_;
    bool activeSelf_ = true;
    bool wasActiveInHierarchy_ = false;
    bool keepAcrossLoads_ = false;
    bool destroyPending_ = false;
    bool dying_ = false;   // Kill has begun
    bool adopted_ = false; // belongs to the scene's object list and has been woken
    enum class Activity : uint8_t { Unknown, Active, Inactive };
    // Invariant: a known object has a known parent (or none), so forgetting can stop
    // at an object already forgotten.
    mutable Activity activity_ = Activity::Unknown;
    uint32_t order_ = 0; // place in the scene's object order, given when adopted (from 1)
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    Signal<Collider&> triggerEnter_;
    Signal<Collider&> triggerExit_;
};

inline Transform& Component::GetTransform() const { return object_->GetTransform(); }
inline std::uint64_t Component::OrderKey() const { return (static_cast<std::uint64_t>(object_->order_) << 32) | index_; }
inline std::string_view Component::Name() const { return object_->Name(); }
template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->Children())
        if (auto* t = child->Object().GetComponentInChildren<T>()) return t;
    return nullptr;
}

namespace detail {
template <class T>
RefTarget* PickOn(GameObject& object) {
    if constexpr (std::is_same_v<T, GameObject>) return &object;
    else if constexpr (std::is_same_v<T, Transform>) return &object.GetTransform();
    else return object.GetComponent<T>();
}
template <class T>
std::string_view TypeNameOf() {
    if constexpr (std::is_same_v<T, GameObject>) return "GameObject";
    else return T::kTypeName;
}
} // namespace detail

} // namespace ember
