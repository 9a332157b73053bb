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

#include <functional>
#include <string_view>

// Inside a component class: names it for scene files, the trace and lookups.
#define EMBER_COMPONENT(ClassName)                                                   \
public:                                                                              \
    static constexpr std::string_view kTypeName = #ClassName;                        \
    std::string_view TypeName() const override { return kTypeName; }                 \
                                                                                     \
private:

namespace ember {

class GameObject;
class Transform;
class Engine;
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

    template <class T>
    T* GetComponent() const;

    // Starts a routine hosted on this component: its first step runs now; it stops
    // when the object is deactivated or destroyed, or when anything in `bound` is
    // destroyed. An inactive object starts nothing.
    Subscription StartRoutine(Routine routine, BoundTo bound = {});
    void StopAllRoutines() { routines_.Clear(); }

    SubscriptionBag& OwnedSubscriptions() { return owned_; }

protected:
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Scene;
    friend class SceneLoader;

    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    SubscriptionBag owned_;
    SubscriptionBag routines_;
};

} // namespace ember
