#include "app/core/Trace.hpp"

namespace emberlane {

// The fire value per frame, rage and extinction.
void AddFireTraceProbes(Trace&, ember::Engine&) {}

} // namespace emberlane
