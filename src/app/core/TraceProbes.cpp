#include "app/core/TraceProbes.hpp"

namespace emberlane {

void AddGameTraceProbes(Trace&, ember::Engine&) {}

} // namespace emberlane
