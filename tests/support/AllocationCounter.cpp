/*
 * Replaces the global operator new and delete so that successful allocations and releases update
 * three shared atomic counters. The new forms pass what malloc or aligned_alloc returns through
 * Counted, and the delete forms end in Release, which frees it. One counter only grows, so two
 * readings of it give the allocations between them; the other two fall again on release.
 */
#include "support/AllocationCounter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace {
std::atomic<std::size_t> gAllocations{0};
std::atomic<std::size_t> gLive{0};
std::atomic<std::size_t> gLiveBytes{0};

// Null passes through uncounted, which leaves each caller to throw or to return it.
void* Counted(void* p) {
    if (p) {
        gAllocations.fetch_add(1, std::memory_order_relaxed);
        gLive.fetch_add(1, std::memory_order_relaxed);
        // The usable size can exceed the request. Release asks the same function, so both sides
        // move the total by the same amount.
        gLiveBytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
    }
    return p;
}

void Release(void* p) {
    if (!p) return;
    gLive.fetch_sub(1, std::memory_order_relaxed);
    // The size must be read before free, while the block is still valid.
    gLiveBytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}
} // namespace

namespace ember::test {
std::size_t AllocationsSoFar() { return gAllocations.load(std::memory_order_relaxed); }
std::size_t LiveAllocations() { return gLive.load(std::memory_order_relaxed); }
std::size_t LiveBytes() { return gLiveBytes.load(std::memory_order_relaxed); }
} // namespace ember::test

// Replacing the global allocation functions is the one portable way to see every
// allocation of the program under test.
void* operator new(std::size_t size) {
    // A zero size becomes 1 because malloc(0) may return null, which would look like a failure
    // here.
    if (void* p = Counted(std::malloc(size ? size : 1))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Counted(std::malloc(size ? size : 1))) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
// The standard library also uses the nothrow and aligned forms (stable_sort's buffer);
// replacing them too keeps every new paired with the matching delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Counted(std::malloc(size ? size : 1)); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Counted(std::malloc(size ? size : 1)); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void* operator new(std::size_t size, std::align_val_t align) {
    const std::size_t a = static_cast<std::size_t>(align);
    // Rounds the size up to a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 =
    // 128.
    if (void* p = Counted(std::aligned_alloc(a, (size + a - 1) / a * a))) return p;
    throw std::bad_alloc();
}
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
