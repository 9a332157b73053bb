#pragma once
// Box and sphere volumes on an object. A pair of overlapping colliders of which at
// least one is a trigger reports enter and exit to both objects once per frame.
// Colliders that move (the flame, lane followers) say so with `moving`; the others are
// indexed once, which keeps detection cheap however long the track gets.
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

#include <cstdint>

namespace ember {

class Collider : public Component {
public:
    bool isTrigger = true;
    bool moving = false;
    Vec3 center{};

    uint32_t PhysicsId() const { return id_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Physics;
    uint32_t id_ = 0; // 0 = not registered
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
