#pragma once
// A lantern along the lanes: takes the flame's colour (or, unless marked right-coloured,
// another one) when the skin is announced, and the first time the flame passes through
// it lights up and feeds the fire (same colour) or takes half as much (other colour).
#include "engine/scene/Component.hpp"
#include "game/track/LightColor.hpp"

#include <cstdint>
#include <vector>

namespace ember {
class Collider;
class GameObject;
class ParticleEffect;
} // namespace ember

namespace emberlane {

class Lantern final : public ember::Component {
    EMBER_COMPONENT(Lantern)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    LightColor GetColor() const { return _color; }
    bool IsRightColored() const { return _isRightColored; }
    bool IsActivated() const { return _isActivated; }

protected:
    void Awake() override;

private:
    void SetColor(int colorIndex);
    void TriggerAction(ember::Collider& other);

    int32_t _maxColors = 3;
    float _fireAdding = 0.1f;
    std::vector<ember::Ref<ember::GameObject>> _inactiveModel;
    std::vector<ember::Ref<ember::GameObject>> _activeModel;
    std::vector<ember::Ref<ember::ParticleEffect>> _activateFX;
    LightColor _color = LightColor::Red;
    bool _isRightColored = false;
    bool _isActivated = false;
};

} // namespace emberlane
