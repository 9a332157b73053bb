#pragma once
// The flying-coin pool: a fixed list of coins reused all level long, the destination
// they fly to and the interval between two launches of one request. A request launches
// its first coin within the call and the others one interval apart; destination and
// interval are read at each launch, so a change applies to the coins not yet launched.
//
// A coin is taken from the pool only at its launch, so two requests never share one.
// When every coin is busy, the request waits for the next coin to land and launches it
// then: however many coins are asked for, each is sent exactly once and moves its
// money exactly once, the pool's size only limits how many fly at the same time.
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

#include <cstdint>
#include <vector>

namespace ember {
class Camera;
}

namespace emberlane {

class Bumper;
class FlyingObject;

class FlyBuffer final : public ember::Component {
    EMBER_COMPONENT(FlyBuffer)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    // startPos: a screen point in canvas pixels when isScreenPoint, else a world point
    // seen by the main camera. isRemove: the coins take money at launch instead of
    // bringing it on landing.
    void SendFlyObjectsToCounter(ember::Vec3 startPos, int count, bool isRemove, bool isScreenPoint);
    void SetSendDelay(float time) { _timeBetweenSend = time; }
    void SetBumper(ember::Ref<Bumper> bumper) { _bumperBar = bumper; }

    Bumper* Destination() const { return _bumperBar.Get(); }
    float SendDelay() const { return _timeBetweenSend; }
    std::size_t PoolSize() const { return _flyingObjects.size(); }
    // Coins asked for and not launched yet, over every running request.
    int WaitingCount() const { return waiting_; }

protected:
    void Start() override;

private:
    ember::Routine Sending(ember::Vec3 start, int count, bool isRemove);
    // The first coin of the pool that is not flying, or null.
    FlyingObject* IdleCoin() const;
    ember::Vec3 ToCanvas(ember::Vec3 world) const;

    std::vector<ember::Ref<FlyingObject>> _flyingObjects;
    ember::Ref<Bumper> _bumperBar;
    float _timeBetweenSend = 0.15f;
    ember::Ref<ember::Camera> _mainCamera;
    int waiting_ = 0;
};

} // namespace emberlane
