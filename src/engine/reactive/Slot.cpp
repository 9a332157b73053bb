#include "engine/reactive/Slot.hpp"

#include <cstddef>

namespace ember::detail {

namespace {
constexpr std::size_t kChunk = 64;

// Chunks are chained from a global and never freed: a handle may be read at any time,
// even by a static object destroyed at exit, and the chain keeps them reachable for
// the leak checker.
struct SlotChunk {
    SlotChunk* next = nullptr;
    Slot slots[kChunk];
};
constinit SlotChunk* gChunks = nullptr;
} // namespace

Slot* GrowSlotPool() {
    auto* chunk = new SlotChunk;
    chunk->next = gChunks;
    gChunks = chunk;
    for (std::size_t i = kChunk; i-- > 0;) {
        chunk->slots[i].nextFree = gFreeSlots;
        gFreeSlots = &chunk->slots[i];
    }
    gFreeSlotCount += kChunk;
    return gFreeSlots;
}

} // namespace ember::detail

namespace ember {

void ReserveFreeSlots(std::size_t free) {
    while (detail::gFreeSlotCount < free) detail::GrowSlotPool();
}

} // namespace ember
