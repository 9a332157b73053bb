#include "app/core/TraceWatch.hpp"

namespace emberlane {

void AddWatchProbes(Trace&, ember::Engine&, std::vector<WatchSpec>) {}

} // namespace emberlane
