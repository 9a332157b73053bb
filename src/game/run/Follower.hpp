#pragma once
// Keeps its own object at a fixed world offset from a target, every frame in the
// update phase (cameras and decorations that trail the flame).
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

namespace ember {
class Transform;
}

namespace emberlane {

class Follower final : public ember::Component {
    EMBER_COMPONENT(Follower)
public:
    void VisitFields(ember::FieldVisitor& v) override;

protected:
    void Start() override;

private:
    void Follow();

    ember::Ref<ember::Transform> _followTarget;
    ember::Vec3 _offset{};
};

} // namespace emberlane
