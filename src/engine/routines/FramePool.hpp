#pragma once
// Recycles the memory of routine frames. Routines start on every hop, bump and turn;
// after the first few of each size, starting one takes its memory from here instead of
// the heap, so a running level does not allocate. Blocks start on a cache line, so the
// front of a frame (its resume pointer and the scheduler's record) is one line.
// Main thread only, like everything that runs routines.
#include <cstddef>

namespace ember {

class FramePool {
public:
    static void* Allocate(std::size_t size);
    static void Free(void* p, std::size_t size) noexcept;
};

} // namespace ember
