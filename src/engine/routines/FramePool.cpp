#include "engine/routines/FramePool.hpp"

#include <array>
#include <new>

namespace ember {

namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32; // blocks up to 2 KiB are recycled; larger ones use the heap
constexpr std::align_val_t kAlign{kGranule};

// A free block holds the link to the next one, so giving a block back never allocates.
struct FreeBlock {
    FreeBlock* next;
};

// Constant-initialised, so it is there before any static routine and after all of
// them; blocks still on the lists at exit stay reachable from here.
constinit std::array<FreeBlock*, kClasses> gFree{};

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule; }

} // namespace

void* FramePool::Allocate(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c == 0 || c >= kClasses) return ::operator new(size);
    if (FreeBlock* b = gFree[c]) {
        gFree[c] = b->next;
        return b;
    }
    return ::operator new(c * kGranule, kAlign);
}

void FramePool::Free(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t c = ClassOf(size);
    if (c == 0 || c >= kClasses) {
        ::operator delete(p);
        return;
    }
    FreeBlock* b = ::new (p) FreeBlock{gFree[c]};
    gFree[c] = b;
}

} // namespace ember
