#pragma once
// Recycles the memory of routine frames. Routines start on every hop, bump and turn;
// after the first few of each size, starting one takes its memory from here instead of
// the heap, so a running level does not allocate. Blocks start on a cache line, so the
// front of a frame (its resume pointer and the scheduler's record) is one line.
// Main thread only, like everything that runs routines.
//
// Taking and giving back a recycled block is inline: a routine's start and end are
// short enough that two calls are a noticeable part of them.
#include <array>
#include <cstddef>

namespace ember {

class FramePool {
public:
    static void* Allocate(std::size_t size) {
        const std::size_t c = ClassOf(size);
        if (c == 0 || c >= kClasses || !free_[c]) [[unlikely]]
            return AllocateSlow(size);
        FreeBlock* b = free_[c];
        free_[c] = b->next;
        return b;
    }
    static void Free(void* p, std::size_t size) noexcept {
        const std::size_t c = ClassOf(size);
        if (!p || c == 0 || c >= kClasses) [[unlikely]] {
            FreeSlow(p, size);
            return;
        }
        free_[c] = ::new (p) FreeBlock{free_[c]};
    }

    // Gives every size a few blocks ahead, carved from one slab per size: the first
    // routine of a kind started in a running frame (a bump, the finish's flight) then
    // takes a recycled block too. Called when the routine runner is made; once is enough.
    static void Prime();

private:
    static constexpr std::size_t kGranule = 64;
    // Blocks of a size given ahead: many of the small sizes (a tween, a binding; the
    // finish starts dozens at once), a few of the large.
    static constexpr std::size_t PrimedOf(std::size_t c) { return c <= 4 ? 64 : c <= 8 ? 16 : 4; }
    static constexpr std::size_t kClasses = 32; // blocks up to 2 KiB are recycled; larger ones use the heap

    // A free block holds the link to the next one, so giving a block back never allocates.
    struct FreeBlock {
        FreeBlock* next;
    };

    static constexpr std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule; }
    static void* AllocateSlow(std::size_t size);
    static void FreeSlow(void* p, std::size_t size) noexcept;

    // Constant-initialised, so it is there before any static routine and after all of
    // them; blocks still on the lists at exit stay reachable from here.
    static inline constinit std::array<FreeBlock*, kClasses> free_{};
    static inline constinit bool primed_ = false;
};

} // namespace ember
