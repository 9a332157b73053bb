#pragma once
// Allocation counts for the benchmarks. Each program that reports them is built twice:
// as itself, on the plain allocator, which gives the times (a counting allocator would
// slow whichever side allocates), and as <name>_counted, linked with the game's own
// counting allocator (src/app/CountingNew.cpp), which gives the counts. The plain
// build reports no count at all.
#include "app/core/HeapCount.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace bench {

inline std::size_t AllocationsSoFar() { return emberlane::HeapAllocationsSoFar().value_or(0); }

// Sets `name` to the allocations per iteration since `before`, in a counted build.
inline void ReportAllocations(benchmark::State& state, const std::string& name, std::size_t before) {
    if (!emberlane::HeapAllocationsSoFar()) return;
    state.counters[name] = benchmark::Counter(static_cast<double>(AllocationsSoFar() - before) /
                                              static_cast<double>(state.iterations()));
}

} // namespace bench
