#pragma once
// Counts heap allocations made through operator new while a scope is open, so tests
// can check that hot paths allocate nothing. Counting only, never timing.
#include <cstddef>

namespace ember::test {

std::size_t AllocationsSoFar();

class AllocationScope {
public:
    AllocationScope() : start_(AllocationsSoFar()) {}
    std::size_t Count() const { return AllocationsSoFar() - start_; }

private:
    std::size_t start_;
};

} // namespace ember::test
