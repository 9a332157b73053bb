/*
 * Works out a collider's world-space shape and bounds, and tests two such shapes for exact
 * overlap. KindOf settles the kind, ComputeShape fills a WorldShape for it, and Overlaps compares
 * bounds before running the sphere or box test. The tests read only the two shapes, so a shape has
 * to be worked out again once its collider has moved.
 */
#include "engine/physics/Shapes.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/scene/GameObject.hpp"

#include <algorithm>
#include <cmath>

namespace ember::physics {

namespace {

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float Component(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

bool SphereSphere(const WorldShape& a, const WorldShape& b) {
    const float r = a.radius + b.radius;
    return (a.center - b.center).SqrLength() <= r * r;
}

bool SphereBox(const WorldShape& s, const WorldShape& box) {
    // Distance from the sphere's centre to the box, measured in the box's own frame.
    const Vec3 d = s.center - box.center;
    // Sum of squared distances beyond each pair of faces; it stays 0 for a centre inside the box.
    // With half extent 1, a centre 1.5 out along one axis gives 0.25, which a radius of 0.5 just
    // touches.
    float excess = 0;
    for (int i = 0; i < 3; ++i) {
        const float e = std::fabs(Dot(d, box.axis[i])) - Component(box.half, i);
        if (e > 0) excess += e * e;
    }
    return excess <= s.radius * s.radius;
}

// Separating-axis test of two oriented boxes: the 3 + 3 face normals and the 9 edge
// cross products.
bool BoxBox(const WorldShape& a, const WorldShape& b) {
    // Near-parallel edges make the cross-product axes degenerate; the small margin
    // keeps those axes from reporting a false separation.
    constexpr float kEpsilon = 1e-6f;
    // r[i][j] is the cosine between a's axis i and b's axis j, so it converts between the two
    // frames without further dot products.
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Dot(a.axis[i], b.axis[j]);
            absR[i][j] = std::fabs(r[i][j]) + kEpsilon;
        }
    const Vec3 d = b.center - a.center;
    const float t[3] = {Dot(d, a.axis[0]), Dot(d, a.axis[1]), Dot(d, a.axis[2])};
    const float ea[3] = {a.half.x, a.half.y, a.half.z};
    const float eb[3] = {b.half.x, b.half.y, b.half.z};

    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) > ra + eb[j]) return false;
    }
    // Axis a[i] x b[j] is perpendicular to both edges, so their extents drop out and two terms
    // remain per box. It isn't normalised: both sides of the comparison scale by the same length.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            const float tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(tl) > ra + rb) return false;
        }
    }
    return true;
}

} // namespace

// Leaves `kind` untouched when it returns false.
bool KindOf(const Collider& c, ShapeKind& kind) {
    if (dynamic_cast<const BoxCollider*>(&c)) {
        kind = ShapeKind::Box;
        return true;
    }
    if (dynamic_cast<const SphereCollider*>(&c)) {
        kind = ShapeKind::Sphere;
        return true;
    }
    return false;
}

// `kind` must be what KindOf gave for this collider, since the casts below are unchecked.
void ComputeShape(const Collider& c, ShapeKind kind, WorldShape& s) {
    const Transform& t = c.GetTransform();
    const Vec3 scale = t.LossyScale();
    // `s` may hold an earlier result; the reset clears fields this kind doesn't set.
    s = WorldShape{};
    s.kind = kind;
    s.center = t.TransformPoint(c.center);
    if (kind == ShapeKind::Sphere) {
        const float r = std::fabs(static_cast<const SphereCollider&>(c).radius);
        const Vec3 a = Abs(scale);
        // A sphere stays a sphere under uneven scale by taking the largest factor: radius 0.5 at
        // scale (1, -3, 2) becomes 1.5.
        s.radius = r * std::max(a.x, std::max(a.y, a.z));
        const Vec3 e{s.radius, s.radius, s.radius};
        s.bounds = {s.center - e, s.center + e};
        return;
    }
    const Quat q = t.Rotation();
    s.axis[0] = q * Vec3::Right();
    s.axis[1] = q * Vec3::Up();
    s.axis[2] = q * Vec3::Forward();
    s.half = Abs(Scale(static_cast<const BoxCollider&>(c).size, scale)) * 0.5f;
    // Extent of the box along each world axis.
    Vec3 e{};
    // A box with half extents of 1 turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x
    // and z.
    for (int j = 0; j < 3; ++j) {
        const Vec3 ax = Abs(s.axis[j]) * Component(s.half, j);
        e += ax;
    }
    s.bounds = {s.center - e, s.center + e};
}

bool Overlaps(const WorldShape& a, const WorldShape& b) {
    if (!BoundsOverlap(a.bounds, b.bounds)) return false;
    if (a.kind == ShapeKind::Sphere && b.kind == ShapeKind::Sphere) return SphereSphere(a, b);
    if (a.kind == ShapeKind::Sphere) return SphereBox(a, b);
    // SphereBox wants the sphere first, so the arguments swap.
    if (b.kind == ShapeKind::Sphere) return SphereBox(b, a);
    return BoxBox(a, b);
}

} // namespace ember::physics
