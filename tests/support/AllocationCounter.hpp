#pragma once
// Counts heap allocations made through operator new while a scope is open, so tests
// can check that hot paths allocate nothing. Counting only, never timing.
#include <cstddef>

namespace ember::test {

std::size_t AllocationsSoFar();
// Heap blocks allocated through operator new and not yet freed, and their usable
// bytes: what a long run holds on to, for tests that memory stays flat.
std::size_t LiveAllocations();
std::size_t LiveBytes();

class AllocationScope {
public:
    AllocationScope() : start_(AllocationsSoFar()) {}
    std::size_t Count() const { return AllocationsSoFar() - start_; }

private:
    std::size_t start_;
};

} // namespace ember::test
