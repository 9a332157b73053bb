#include "engine/routines/FramePool.hpp"

#include <cstddef>
#include <new>

namespace ember {

namespace {
constexpr std::align_val_t kAlign{64};
} // namespace

// A size with no list (too big, or nothing) goes to the heap; a first block of a size
// is taken whole from it, on a cache line, and is recycled from then on.
void* FramePool::AllocateSlow(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c == 0 || c >= kClasses) return ::operator new(size);
    static_assert(static_cast<std::size_t>(kAlign) == kGranule);
    return ::operator new(c * kGranule, kAlign);
}

void FramePool::Prime() {
    if (primed_) return;
    primed_ = true;
    for (std::size_t c = 1; c < kClasses; ++c) {
        // The slab is never given back: its blocks live on the lists, reachable from
        // there, for the rest of the program, as recycled blocks do.
        const std::size_t n = PrimedOf(c);
        auto* slab = static_cast<std::byte*>(::operator new(n * c * kGranule, kAlign));
        for (std::size_t i = n; i-- > 0;) free_[c] = ::new (slab + i * c * kGranule) FreeBlock{free_[c]};
    }
}

void FramePool::FreeSlow(void* p, std::size_t size) noexcept {
    if (!p) return;
    (void)size;
    ::operator delete(p);
}

} // namespace ember
