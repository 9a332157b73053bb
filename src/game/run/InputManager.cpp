/*
 * Sums the pointer's horizontal travel frame by frame and publishes it as a swipe once it is large
 * enough. START_GAME opens the run and FIRE_EXTINGUISHED closes it; in between UpdateInput, called
 * each update, does the work. _oldPos, _delta, _currentTime and _isSwiped carry the state of the
 * touch from one frame to the next.
 */
#include "game/run/InputManager.hpp"

#include "engine/Engine.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/scene/ComponentRegistry.hpp"

#include <cmath>

namespace emberlane {

using ember::Engine;

void InputManager::Start() {
    _isRunning = false;
    _mainCamera = ember::Camera::Main();
    _delta = 0;
    // Must be filled before the first UpdateInput, which writes the travel into this object and
    // publishes it.
    _xDeltaMessage.emplace(this, InputMessage::Type::INPUT_X_CHANGED, Payload::Float(0));

    ember::Bus()
        .Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::START_GAME; })
        .Subscribe([this](const GameMessage&) { StartRun(); })
        .AddTo(*this);
    ember::Bus()
        .Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == FireMessage::Type::FIRE_EXTINGUISHED; })
        .Subscribe([this](const FireMessage&) {
            _isRunning = false;
            _delta = 0;
        })
        .AddTo(*this);
    Engine::Current().EveryUpdate().Subscribe([this] { UpdateInput(); }).AddTo(*this);
}

ember::Vec3 InputManager::PointerViewport() const {
    // The input layer already reports viewport units; the camera converts when the
    // scene has one, so a camera with a custom viewport would still read correctly.
    const auto& p = Engine::Current().Input().Pointer();
    if (ember::Camera* cam = _mainCamera.Get()) {
        const ember::Vec3 screen = cam->ViewportToScreenPoint({p.x, p.y, 0});
        return cam->ScreenToViewportPoint(screen);
    }
    return {p.x, p.y, 0};
}

void InputManager::StartRun() {
    _isRunning = true;
    // Travel is measured from here, so a finger already down when the run starts does not add its
    // earlier movement.
    _oldPos = PointerViewport();
}

void InputManager::UpdateInput() {
    if (!_isRunning) return;
    const auto& pointer = Engine::Current().Input().Pointer();
    if (pointer.pressed) {
        _oldPos = PointerViewport();
        _currentTime = 0;
        _isSwiped = false;
    } else if (pointer.held) {
        const ember::Vec3 p = PointerViewport();
        _delta += p.x - _oldPos.x;
        _oldPos = p;
    } else if (pointer.released) {
        _delta = 0;
    }

    _currentTime += ember::Time().deltaTime;
    // The sum restarts once the window has run out, so slow drifting does not build up to a swipe.
    // With 0.5 seconds, a sum still below the threshold is dropped on the first frame past that
    // time.
    if (_currentTime > _deltaSumTime) {
        _currentTime = 0;
        _delta = 0;
    }

    // With a threshold of 0.1, three steps of 0.04 publish 0.12 on the third. _isSwiped then
    // blocks further swipes until the next press clears it, however far the finger goes on.
    if (std::fabs(_delta) > _deltaThreshold && !_isSwiped) {
        _isSwiped = true;
        _xDeltaMessage->data = Payload::Float(_delta);
        ember::Bus().Publish(*_xDeltaMessage);
        _currentTime = 0;
        _delta = 0;
    }
}

EMBER_REGISTER_COMPONENT(InputManager);

} // namespace emberlane
