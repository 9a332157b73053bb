#pragma once
// Box and sphere volumes on an object. A pair of overlapping colliders of which at
// least one is a trigger reports enter and exit to both objects once per frame.
// Colliders that move (the flame, lane followers) say so with `moving`; the others are
// indexed once, which keeps detection cheap however long the track gets.
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

#include <cstdint>

namespace ember {

class Physics;

class Collider : public Component {
public:
    bool isTrigger = true;
    // Read when the next physics step takes the collider in, so code that adds a
    // collider may set it right after AddComponent. A static collider's shape is
    // taken at that moment too; moving it later needs SetMoving or a re-enable. A
    // moving one's shape follows its transform, centre and size at every step.
    bool moving = false;
    Vec3 center{};

    uint32_t PhysicsId() const { return id_; }
    bool IsRegistered() const { return physics_ != nullptr; }

    // Changes `moving` while registered without losing the current contacts; a
    // static collider's shape is taken afresh.
    void SetMoving(bool isMoving);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Physics;
    uint32_t id_ = 0;   // 0 = not registered
    uint32_t slot_ = 0; // where the physics keeps it while registered
    // The physics it registered with, so leaving never depends on which engine is
    // current at the time (the last objects go while an engine tears down).
    Physics* physics_ = nullptr;
};

class BoxCollider final : public Collider {
    EMBER_COMPONENT(BoxCollider)
public:
    Vec3 size{1, 1, 1};
    void VisitFields(FieldVisitor& v) override {
        v("isTrigger", isTrigger);
        v("moving", moving);
        v("center", center);
        v("size", size);
    }
};

class SphereCollider final : public Collider {
    EMBER_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    void VisitFields(FieldVisitor& v) override {
        v("isTrigger", isTrigger);
        v("moving", moving);
        v("center", center);
        v("radius", radius);
    }
};

} // namespace ember
