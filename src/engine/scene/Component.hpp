#pragma once
// Base of all behaviour. The engine calls Awake when the object first becomes active
// in its scene, Start before the component's first update, then Update and LateUpdate
// each frame while the object is active and the component enabled. Subscriptions tied
// to a component end when it is destroyed; routines hosted on it also stop when its
// object is deactivated.
#include "engine/reactive/SubscriptionBag.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/routines/Timeline.hpp"
#include "engine/scene/Fields.hpp"
#include "engine/scene/Ref.hpp"

#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

// Inside a component class: names it for scene files, the trace and lookups, and tells
// the frame loop which of Start, Update and LateUpdate the class (or a base between it
// and Component) overrides, so components without them are never visited. A class
// derived from a component class declares this again. It also gives the class a tag
// of its own, so a lookup of a final class compares tags instead of casting.
#define EMBER_COMPONENT(ClassName)                                                   \
public:                                                                              \
    static constexpr std::string_view kTypeName = #ClassName;                        \
    std::string_view TypeName() const override { return kTypeName; }                 \
    using EmberComponentClass = ClassName;                                           \
    static const void* ClassTag() {                                                  \
        static const char tag = 0;                                                   \
        return &tag;                                                                 \
    }                                                                                \
    const void* DynamicClassTag() const override { return ClassTag(); }              \
    std::uint8_t FrameHooks() const override {                                       \
        using Hook = void (::ember::Component::*)();                                 \
        return static_cast<std::uint8_t>(                                            \
            (std::is_same_v<decltype(&ClassName::Start), Hook> ? 0 : kStartHook) |   \
            (std::is_same_v<decltype(&ClassName::Update), Hook> ? 0 : kUpdateHook) | \
            (std::is_same_v<decltype(&ClassName::LateUpdate), Hook> ? 0 : kLateHook)); \
    }                                                                                \
                                                                                     \
private:

namespace ember {

class GameObject;
class Transform;
class Engine;
class FrameList;
class SceneNeeds;

class OperationVisitor {
public:
    virtual ~OperationVisitor() = default;
    virtual void operator()(std::string_view name, const std::function<void()>& call) = 0;
};

class Component : public RefTarget {
public:
    Component() = default;
    ~Component() override = default;

    virtual std::string_view TypeName() const = 0;
    static constexpr std::uint8_t kStartHook = 1, kUpdateHook = 2, kLateHook = 4;
    // Which frame calls the class overrides (EMBER_COMPONENT answers it).
    virtual std::uint8_t FrameHooks() const { return kStartHook | kUpdateHook | kLateHook; }
    // The tag of the most derived class that declares EMBER_COMPONENT.
    virtual const void* DynamicClassTag() const { return nullptr; }
    std::string Describe() const override;
    // The serialized fields, in declaration order. Components without any skip it.
    virtual void VisitFields(FieldVisitor&) {}
    // What it needs from its scene (singletons, references, rules on its values), for
    // the level checker; see SceneNeeds. Components that need nothing skip it.
    virtual void VisitNeeds(SceneNeeds&) const {}
    // Operations a scene may wire to a control (a button's click), by name.
    virtual void VisitOperations(OperationVisitor&) {}
    // Calls the named operation; false when the component has none of that name.
    bool InvokeOperation(std::string_view name);

    GameObject& Object() const { return *object_; }
    Transform& GetTransform() const;
    std::string_view Name() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // Whether the late phase calls LateUpdate while the component is live (default on).
    // A component whose late work comes and goes (a particle effect with nothing to
    // simulate) switches it off while it has none, so the frame never visits it.
    bool WantsLateUpdate() const { return wantsLate_; }
    // The same for Update (default on): a component whose per-frame work comes and goes
    // (a flash fading out) asks only while it has some.
    bool WantsUpdate() const { return wantsUpdate_; }

    template <class T>
    T* GetComponent() const;

    // Starts a routine hosted on this component: its first step runs now; it stops
    // when the object is deactivated or destroyed, or when anything in `bound` is
    // destroyed. An inactive object starts nothing.
    Subscription StartRoutine(Routine routine, BoundTo bound = {});
    void StopAllRoutines() { routines_.Clear(); }

    SubscriptionBag& OwnedSubscriptions() { return owned_; }

    // Scene order: the object's order in its scene, then this component's place on it
    // (meaningful once the object belongs to a scene).
    std::uint64_t OrderKey() const;

protected:
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // For engine components that index themselves in their scene (camera rigs): once
    // the component belongs to a scene's objects, and once it is destroyed there.
    virtual void OnJoinScene() {}
    virtual void OnLeaveScene() {}
    // Asks for late updates, or stops asking; takes effect at once, also in the middle
    // of the late phase (an entry ahead of the walk is reached, one behind it waits for
    // the next frame, as for a component switched on then).
    void SetWantsLateUpdate(bool wants);
    // Asks for updates, or stops asking, with the same timing as SetWantsLateUpdate.
    void SetWantsUpdate(bool wants);

private:
    friend class GameObject;
    friend class Scene;
    friend class SceneLoader;
    friend class FrameList;

    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool joined_ = false;       // OnJoinScene was called
    bool wantsLate_ = true;     // SetWantsLateUpdate
    bool wantsUpdate_ = true;   // SetWantsUpdate
    std::uint8_t hooks_ = 0;    // FrameHooks(), read when attached
    std::uint8_t listed_ = 0;   // the scene's frame lists this component is in
    std::uint32_t index_ = 0;   // place among its object's components
    SubscriptionBag owned_;
    SubscriptionBag routines_;
};

// The component as a T, or null: what dynamic_cast answers. A final class that declares
// EMBER_COMPONENT itself has no other class under it, so its tag alone tells; lookups
// run every frame and a dynamic_cast walks the class tree and compares type names.
template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_final_v<T> && requires { typename T::EmberComponentClass; }) {
        if constexpr (std::is_same_v<typename T::EmberComponentClass, T>)
            return c->DynamicClassTag() == T::ClassTag() ? static_cast<T*>(c) : nullptr;
        else return dynamic_cast<T*>(c);
    } else {
        return dynamic_cast<T*>(c);
    }
}

} // namespace ember
