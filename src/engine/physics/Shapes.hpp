#pragma once
// World-space collision shapes and the exact overlap tests between them (private to
// the physics step). Touching counts as overlapping.
#include "engine/math/Vec3.hpp"

#include <cstdint>

namespace ember {

class Collider;

namespace physics {

struct Aabb {
    Vec3 min;
    Vec3 max;
};

enum class ShapeKind : uint8_t { Box, Sphere };

struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    Vec3 center{};
    Vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // box: unit axes in world space
    Vec3 half{};                                      // box: half extents along them
    float radius = 0;                                 // sphere
    Aabb bounds{};
};

// False when the collider is of neither shipped kind (it then never pairs).
bool KindOf(const Collider& c, ShapeKind& kind);
// Works the shape out into `s` (all of it: a moving collider's is worked out in place).
void ComputeShape(const Collider& c, ShapeKind kind, WorldShape& s);
inline WorldShape ComputeShape(const Collider& c, ShapeKind kind) {
    WorldShape s;
    ComputeShape(c, kind, s);
    return s;
}

inline bool BoundsOverlap(const Aabb& a, const Aabb& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

bool Overlaps(const WorldShape& a, const WorldShape& b);

} // namespace physics
} // namespace ember
