#pragma once
// The game's per-frame trace records (the fire value and others a designer follows).
#include "app/core/Trace.hpp"

namespace emberlane {
void AddGameTraceProbes(Trace& trace, ember::Engine& engine);
}
