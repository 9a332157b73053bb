#pragma once
// A coin along the lanes: it spins in place, and the first collider that enters it
// makes it vanish with an effect and sends one flying coin from its place to the money
// counter, which counts it when it lands.
#include "engine/scene/Component.hpp"

namespace ember {
class Collider;
class MeshRenderer;
class ParticleEffect;
} // namespace ember

namespace emberlane {

class Coins final : public ember::Component {
    EMBER_COMPONENT(Coins)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    bool IsActivated() const { return _isActivated; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void TriggerAction();

    ember::Ref<ember::ParticleEffect> _pickUpFx;
    ember::Ref<ember::MeshRenderer> _mesh;
    float _rotationSpeed = 0;
    bool _isActivated = false;
};

} // namespace emberlane
