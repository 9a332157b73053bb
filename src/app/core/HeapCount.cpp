/*
 * Reports this thread's heap allocation count, or nothing when no counting allocator is installed.
 */
#include "app/core/HeapCount.hpp"

namespace emberlane {

// Starts with installed false, so a thread reads as uncounted until an allocator marks it.
thread_local constinit HeapCounter tHeapCounter{};

std::optional<std::size_t> HeapAllocationsSoFar() {
    if (!tHeapCounter.installed) return std::nullopt;
    return tHeapCounter.allocations;
}

} // namespace emberlane
