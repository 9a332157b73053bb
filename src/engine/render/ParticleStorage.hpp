#pragma once
// Where particle effects keep their particles. Every effect can hold up to
// kPoolCapacity particles, but most never play (a level's coins and lanterns wait for
// their moment; a grown level holds thousands of them), so a pool must cost nothing
// until particles are born into it. A pool inside each effect made every effect a
// 9 KB allocation whose first and last pages were touched at load: most of a large
// level's memory. The pools are instead handed out from large blocks, one block for
// many effects, whose pages stay untouched until a particle is written.
//
// A pool is taken when an effect is made and given back when it is destroyed, never
// in between, so a running frame that plays effects allocates nothing. Freed pools are
// reused by the next effects made; the blocks live as long as the process.
#include "engine/math/Vec3.hpp"

#include <cstddef>

namespace ember {

struct Particle {
    Vec3 position;  // world space
    Vec3 velocity;  // world units per second
    float age = 0;
    float lifetime = 1;
    float size = 0.2f;  // diameter at birth; the renderer may shrink it with age
};

class ParticleStorage {
public:
    static constexpr std::size_t kPoolCapacity = 256;
    // Pools per block: a block is a few hundred KB, so a level with a handful of
    // effects sets aside little and a grown one makes few allocations.
    static constexpr std::size_t kPoolsPerBlock = 64;

    // Storage for kPoolCapacity particles, not written: a particle must be written
    // before it is read.
    static Particle* Take();
    // Gives back a pool from Take (null is ignored).
    static void Give(Particle* pool) noexcept;
};

} // namespace ember
