#pragma once
// A well-mixed 32-bit integer hash (multiplies and xor-shifts) for looks that must come
// out the same on every machine: unlike floating-point noise or a library's random
// distributions, integer arithmetic gives the same bits everywhere. The sky's stars and
// the flame's noise use the same mix on the GPU.
#include <cstdint>

namespace ember {

constexpr uint32_t Hash32(uint32_t x, uint32_t y = 0, uint32_t z = 0) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ z * 0xcb1ab31fu;
    h ^= h >> 16u;
    h *= 0x7feb352du;
    h ^= h >> 15u;
    h *= 0x846ca68bu;
    h ^= h >> 16u;
    return h;
}

// The top 24 bits as a float in [0, 1): exact in every build.
constexpr float HashUnit(uint32_t h) { return static_cast<float>(h >> 8u) * (1.0f / 16777216.0f); }

} // namespace ember
