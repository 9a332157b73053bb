#pragma once
// One coin of the flying-coin pool, on the HUD's overlay canvas. A coin is busy exactly
// while its object is active: launched, it grows, flies along a speed curve in canvas
// pixels to a fixed destination, shrinks on its last stretch, bumps its bumper, moves
// one money and switches itself off again.
#include "engine/math/AnimationCurve.hpp"
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

#include <functional>

namespace emberlane {

class Bumper;
class ShowNHideScale;

class FlyingObject final : public ember::Component {
    EMBER_COMPONENT(FlyingObject)
public:
    void VisitFields(ember::FieldVisitor& v) override;

    // Launches the coin from where it stands unless it is already flying.
    void StartMove(ember::Vec3 destinationPoint, ember::Ref<Bumper> bumper, bool isRemove);

    bool IsFlying() const { return _moveRoutine.IsLive(); }
    float TravelDuration() const { return _travelDuration; }

    // Heard at each launch and landing, with the flight's two ends in canvas pixels
    // (the trace).
    enum class FlightPhase { Launch, Land };
    static inline std::function<void(const FlyingObject&, FlightPhase, ember::Vec3 from, ember::Vec3 to, bool isRemove)>
        flightObserver;

protected:
    void Start() override;

private:
    ember::Routine Moving(ember::Vec3 destinationPoint, ember::Ref<Bumper> bumper, bool isRemove);

    float _travelDuration = 0.8f;
    ember::AnimationCurve _speedCurve;
    ember::Ref<ShowNHideScale> _scaler;
    ember::Subscription _moveRoutine;
};

} // namespace emberlane
