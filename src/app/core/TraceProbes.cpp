#include "app/core/TraceProbes.hpp"

namespace emberlane {

// Each subsystem adds the records a designer follows a run by.
void AddRunTraceProbes(Trace& trace, ember::Engine& engine);
void AddFireTraceProbes(Trace& trace, ember::Engine& engine);
void AddHudTraceProbes(Trace& trace, ember::Engine& engine);
void AddFinishTraceProbes(Trace& trace, ember::Engine& engine);

void AddGameTraceProbes(Trace& trace, ember::Engine& engine) {
    AddRunTraceProbes(trace, engine);
    AddFireTraceProbes(trace, engine);
    AddHudTraceProbes(trace, engine);
    AddFinishTraceProbes(trace, engine);
}

} // namespace emberlane
