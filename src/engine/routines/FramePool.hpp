#pragma once
// Recycles the memory of routine frames and their scheduler records. Routines start on
// every hop, bump and turn; after the first few of each size, starting one takes its
// memory from here instead of the heap, so a running level does not allocate.
// Main thread only, like everything that runs routines.
#include <cstddef>
#include <memory>

namespace ember {

class FramePool {
public:
    static void* Allocate(std::size_t size);
    static void Free(void* p, std::size_t size) noexcept;
};

// A standard allocator over the pool, for allocate_shared.
template <class T>
struct FramePoolAllocator {
    using value_type = T;
    FramePoolAllocator() = default;
    template <class U>
    FramePoolAllocator(const FramePoolAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(FramePool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FramePool::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const FramePoolAllocator<U>&) const { return true; }
};

} // namespace ember
