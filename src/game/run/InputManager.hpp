#pragma once
// Turns the player's finger travel into lane-change swipes. While a run is on it sums
// the primary pointer's horizontal travel (in viewport units) over a short window and,
// the first time in a touch that the travel strictly exceeds the threshold, publishes
// INPUT_X_CHANGED with the signed travel. One message object serves every swipe.
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"
#include "game/core/Messages.hpp"

#include <optional>

namespace ember {
class Camera;
}

namespace emberlane {

class InputManager final : public ember::Component {
    EMBER_COMPONENT(InputManager)
public:
    void VisitFields(ember::FieldVisitor& v) override {
        v("_delta", _delta);
        v("_isRunning", _isRunning);
        v("_deltaThreshold", _deltaThreshold);
        v("_deltaSumTime", _deltaSumTime);
    }

    void StartRun();
    void UpdateInput();

    bool IsRunning() const { return _isRunning; }
    float Delta() const { return _delta; }

protected:
    void Start() override;

private:
    ember::Vec3 PointerViewport() const;

    float _delta = 0;
    ember::Vec3 _oldPos{};
    bool _isRunning = false;
    float _deltaThreshold = 0;
    float _deltaSumTime = 0.5f;
    float _currentTime = 0;
    ember::Ref<ember::Camera> _mainCamera;
    std::optional<InputMessage> _xDeltaMessage;
    bool _isSwiped = false;
};

} // namespace emberlane
