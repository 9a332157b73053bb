/*
 * Picks a random point in a box around the starting local position, steps towards it on each
 * engine update, and picks another on arrival.
 */
#include "game/run/ChaoticBehaviour.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"

namespace emberlane {

void ChaoticBehaviour::Start() {
    _startPos = GetTransform().LocalPosition();
    ChooseTarget();
    // Subscribed last, so Move cannot run before the start position and first target are set.
    ember::Engine::Current().EveryUpdate().Subscribe([this] { Move(); }).AddTo(*this);
}

void ChaoticBehaviour::ChooseTarget() {
    auto& rng = ember::Engine::Current().Rng();
    // The bounds come from the start, not the current position, so the object cannot drift away: a
    // start x of 2 with an offset of 0.1 keeps targets between 1.9 and 2.1.
    _arrivePos.x = rng.Range(_startPos.x - _offset, _startPos.x + _offset);
    _arrivePos.y = rng.Range(_startPos.y - _offset, _startPos.y + _offset);
    _arrivePos.z = rng.Range(_startPos.z - _offset, _startPos.z + _offset);
}

void ChaoticBehaviour::Move() {
    if (!IsActiveAndEnabled()) return;
    ember::Transform& t = GetTransform();
    // The fixed step, not the frame time: the jitter moves as far in every frame.
    const float step = _movingSpeed * ember::Time().fixedDeltaTime;
    t.SetLocalPosition(ember::MoveTowards(t.LocalPosition(), _arrivePos, step));
    if (t.LocalPosition() == _arrivePos) ChooseTarget();
}

EMBER_REGISTER_COMPONENT(ChaoticBehaviour);

} // namespace emberlane
