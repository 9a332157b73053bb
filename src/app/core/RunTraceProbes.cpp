#include "app/core/Trace.hpp"

namespace emberlane {

// Lane shifts, hops and knock-backs.
void AddRunTraceProbes(Trace&, ember::Engine&) {}

} // namespace emberlane
