#pragma once
// Finish scenery for a won level: switches on objects the scene keeps off until then
// and sends others rising straight up, each until it is destroyed.
#include "engine/routines/Routine.hpp"
#include "engine/scene/Component.hpp"

#include <vector>

namespace emberlane {

class FinisherObjects final : public ember::Component {
    EMBER_COMPONENT(FinisherObjects)
public:
    void VisitFields(ember::FieldVisitor& v) override;

    void Activate();

protected:
    void Start() override;

private:
    ember::Routine FlyingHigh(ember::Transform& obj, float speed);

    std::vector<ember::Ref<ember::GameObject>> _objects;
    std::vector<ember::Ref<ember::Transform>> _flyObjects;
    float _flySpeed = 10;
};

} // namespace emberlane
