#pragma once
// The game's one way to vibrate: the player's Vibration choice decides whether the
// request reaches the device (and the trace) at all.
#include "engine/Engine.hpp"
#include "game/settings/PlayerOptions.hpp"

namespace emberlane {

inline void Vibrate(ember::HapticPattern pattern) {
    ember::Engine& engine = ember::Engine::Current();
    if (IsOn(engine.Settings(), PlayerOption::Vibration)) engine.GetHaptics().Play(pattern);
}

} // namespace emberlane
