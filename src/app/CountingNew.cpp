// The emberlane program's allocator: the usual malloc and free, with a count of every
// operator new on the calling thread (HeapCount.hpp), so `sim --stats` can say how many
// allocations a running frame makes. One increment of a thread-local word: cheap
// enough to stay in every build of the program.
#include "app/core/HeapCount.hpp"

#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

void* Allocate(std::size_t size) {
    ++emberlane::tHeapCounter.allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    ++emberlane::tHeapCounter.allocations;
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

[[maybe_unused]] const bool gInstalled = (emberlane::tHeapCounter.installed = true);

#if defined(__GLIBC__)
// glibc keeps small freed blocks in "fast bins" and sweeps every one of them into its
// free lists each time a free leaves 64 KB or more of free space behind. Tearing down a
// large scene does that thousands of times, each sweep over more blocks the larger the
// scene: a 10,000-item level spent a twentieth of its load and exit in those sweeps,
// ten times a 1,000-item level's share. With no fast bins, small blocks are still
// reused quickly from the per-thread cache, and there is nothing to sweep.
[[maybe_unused]] const bool gNoFastBins = (mallopt(M_MXFAST, 0), true);
#endif

} // namespace

// Every form is replaced, so each new meets the matching delete (a sanitizer build
// checks the pairing).
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return AllocateAligned(size, align);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
    return operator new(size, align, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
