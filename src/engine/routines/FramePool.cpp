#include "engine/routines/FramePool.hpp"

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

void FramePool::FreeSlow(void* p, std::size_t size) noexcept {
    if (!p) return;
    (void)size;
    ::operator delete(p);
}

} // namespace ember
