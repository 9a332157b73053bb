#include "engine/render/ParticleStorage.hpp"

#include <memory>
#include <new>
#include <vector>

namespace ember {

namespace {

constexpr std::size_t kPoolBytes = ParticleStorage::kPoolCapacity * sizeof(Particle);

struct Blocks {
    // Each block is default-initialised bytes: allocated, never written here, so its
    // pages are only touched by the particles born into it.
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    // The pools given back, kept beside the blocks rather than linked through the pools
    // themselves: giving back an effect that never played must not touch its pages.
    // Reserved for every pool of every block as a block is added, so giving back never
    // allocates (an effect may be destroyed in a running frame).
    std::vector<Particle*> free;
    std::size_t nextInLast = ParticleStorage::kPoolsPerBlock; // pools not yet handed out in the last block
};

// Never destroyed: effects owned by objects that outlive static destruction (an engine
// held in a static) still give their pools back safely.
Blocks& TheBlocks() {
    static Blocks* blocks = new Blocks;
    return *blocks;
}

} // namespace

Particle* ParticleStorage::Take() {
    Blocks& b = TheBlocks();
    if (!b.free.empty()) {
        Particle* pool = b.free.back();
        b.free.pop_back();
        return pool;
    }
    if (b.nextInLast == kPoolsPerBlock) {
        b.free.reserve((b.blocks.size() + 1) * kPoolsPerBlock);
        b.blocks.push_back(std::unique_ptr<std::byte[]>(new std::byte[kPoolBytes * kPoolsPerBlock]));
        b.nextInLast = 0;
    }
    std::byte* pool = b.blocks.back().get() + kPoolBytes * b.nextInLast++;
    return std::launder(reinterpret_cast<Particle*>(pool));
}

void ParticleStorage::Give(Particle* pool) noexcept {
    if (pool) TheBlocks().free.push_back(pool);
}

} // namespace ember
