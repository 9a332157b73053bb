#pragma once
// How many heap allocations this thread has made through operator new, as counted by
// the counting allocator built into the emberlane program (src/app/CountingNew.cpp).
// A program that does not link it (the tests, with their own counter, or a benchmark
// on the plain allocator) reads no count at all rather than a false zero.
#include <cstddef>
#include <optional>

namespace emberlane {

struct HeapCounter {
    std::size_t allocations = 0; // operator new calls on this thread so far
    bool installed = false;      // set by the counting allocator before main
};

// Per thread, so operator new bumps it without an atomic; constinit, so reading it is
// a plain load with no initialisation check, from any file.
extern thread_local constinit HeapCounter tHeapCounter;

std::optional<std::size_t> HeapAllocationsSoFar();

// What is allocated while one is open is not counted: the trace's own records are the
// runner's work, not the game's, and a run without a trace does not make them.
class UncountedHeapScope {
public:
    UncountedHeapScope() : start_(tHeapCounter.allocations) {}
    ~UncountedHeapScope() { tHeapCounter.allocations = start_; }
    UncountedHeapScope(const UncountedHeapScope&) = delete;
    UncountedHeapScope& operator=(const UncountedHeapScope&) = delete;

private:
    std::size_t start_;
};

} // namespace emberlane
