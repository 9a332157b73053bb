#pragma once
// Owns the flame's fire value in [0, 1]: burns it down while the run is on, applies the
// increases and decreases of lanterns and obstacles, scales the flame visual with it,
// runs rage mode from 1 down to 0.5 and declares the fire extinguished at 0.
#include "engine/reactive/ReactiveFloat.hpp"
#include "engine/scene/Component.hpp"
#include "game/track/LightColor.hpp"

namespace ember {
class GameObject;
class ParticleEffect;
class Transform;
} // namespace ember

namespace emberlane {

class Bumper;

class FireKeeper final : public ember::Component {
    EMBER_COMPONENT(FireKeeper)
public:
    void VisitFields(ember::FieldVisitor& v) override;

    bool IsRage() const { return _isRage; }
    void ChangeColor(LightColor color) { _color = color; }
    LightColor GetColor() const { return _color; }

    // The fire value itself; observers hear every change of the stored value.
    ember::ReactiveFloat& FireValue() { return _currentFireVlaue; }
    float Value() const { return _currentFireVlaue.Value(); }
    float CurrentScale() const { return _currentScale; }

protected:
    void Start() override;

private:
    void StartGame();
    void IncreaseFireValue(float increment);
    void DecreaseFireValue(float decrement);
    void DecayFireValue();
    void ActulizeLook();
    void StartRageMode();
    ember::Routine FadingRage();
    void StopRageMode();
    static ember::Routine Extinguishing(ember::Transform& flame);

    ember::ReactiveFloat _currentFireVlaue;
    float _currentScale = 0;
    float _startFireValue = 0.5f;
    float _fireDecaySpeed = 12;
    ember::Ref<ember::Transform> _fireTransform;
    float _maxScale = 3;
    float _minScale = 0.3f;
    ember::Ref<ember::GameObject> _rageFire;
    ember::Ref<ember::ParticleEffect> _decreaseFX;
    LightColor _color = LightColor::Red;
    bool _isRage = false;
    ember::Ref<Bumper> _bumper;
    ember::SubscriptionBag _rageRoutine;
    ember::SubscriptionBag _disposables;
};

} // namespace emberlane
