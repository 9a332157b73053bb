/*
 * Builds, combines and converts rotations held as quaternions. Angles come in and go out in
 * degrees, while the half angles inside are radians. Sines, cosines and arc functions come from
 * det, so results match across builds; the square roots are std::sqrt. Conversions to and from
 * Euler angles share one axis order and have to change together.
 */
#include "engine/math/Quat.hpp"

#include "engine/math/DetMath.hpp"
#include "engine/math/MathUtil.hpp"

#include <cmath>

namespace ember {

Quat Quat::FromEuler(Vec3 d) {
    const float hx = d.x * kDegToRad * 0.5f, hy = d.y * kDegToRad * 0.5f, hz = d.z * kDegToRad * 0.5f;
    const Quat qx{det::Sin(hx), 0, 0, det::Cos(hx)};
    const Quat qy{0, det::Sin(hy), 0, det::Cos(hy)};
    const Quat qz{0, 0, det::Sin(hz), det::Cos(hz)};
    // Rotate applies the rightmost factor first, so z turns before x, and x before y.
    return qy * qx * qz;
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    const Vec3 n = axis.Normalized();
    const float h = degrees * kDegToRad * 0.5f;
    const float s = det::Sin(h);
    return {n.x * s, n.y * s, n.z * s, det::Cos(h)};
}

Quat Quat::Normalized() const {
    const float l = std::sqrt(x * x + y * y + z * z + w * w);
    // A near-zero quaternion has no direction to keep, and dividing by its length would give
    // infinities or NaN.
    if (l < 1e-12f) return Identity();
    return {x / l, y / l, z / l, w / l};
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w,
            w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::Rotate(Vec3 v) const {
    const Vec3 u{x, y, z};
    // Two cross products replace the full q * v * inverse(q); the shortcut holds only for a unit
    // quaternion.
    const Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() < 1e-12f) return Identity();
    Vec3 r = Cross(up, f);
    if (r.SqrLength() < 1e-12f) r = Cross(Vec3{0, 0, 1}, f); // looking straight up or down
    // Still zero when forward lies along z and up is zero or also along z; any perpendicular axis
    // will do.
    if (r.SqrLength() < 1e-12f) r = Vec3{1, 0, 0};
    r = r.Normalized();
    const Vec3 u = Cross(f, r);
    // Rotation matrix columns are r, u, f.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    Quat q;
    const float trace = m00 + m11 + m22;
    // Each branch solves first for a component that is not near zero, because s divides the
    // others. Facing (0, 0, -1) with up (0, 1, 0) gives a diagonal of -1, 1, -1 and trace -1, so
    // the y branch runs with s = 4 and yields (0, 1, 0, 0).
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) {
    float c = Dot(a, b);
    // q and -q are the same rotation; flipping one side takes the shorter arc.
    if (c < 0) { b = {-b.x, -b.y, -b.z, -b.w}; c = -c; }
    // Close to 1, sin(theta) nears zero and the weights below would divide by it, so blend
    // linearly and renormalize.
    if (c > 0.9995f) {
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}.Normalized();
    }
    const float theta = det::Acos(c);
    const float s = det::Sin(theta);
    const float wa = det::Sin((1 - t) * theta) / s, wb = det::Sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

float AngleBetween(Quat a, Quat b) {
    // atan2 of the relative rotation's parts stays exact for nearly equal rotations,
    // where acos of a dot product close to 1 loses most of its digits.
    const Quat r = a.Inverse() * b;
    const float v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // The absolute value treats r and -r alike, keeping the result within 0 to 180.
    return 2.0f * det::Atan2(v, std::fabs(r.w)) * kRadToDeg;
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative such as -1e-6 rounds to exactly 360 after the addition, which would leave
    // the half-open range.
    return r >= 360.0f ? 0.0f : r;
}

Vec3 Quat::ToEuler() const {
    // Inverse of y * x * z: pitch from the forward's height, yaw and roll from atan2.
    const float sinX = Clamp(2.0f * (w * x - y * z), -1.0f, 1.0f);
    float ex, ey, ez;
    // Looking almost straight up or down, yaw and roll turn about the same axis; roll is set to 0
    // and yaw carries the whole turn.
    if (std::fabs(sinX) > 0.99999f) {
        ex = sinX > 0 ? 90.0f : -90.0f;
        ey = det::Atan2(2.0f * (w * y - x * z), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
        ez = 0.0f;
    } else {
        ex = det::Atan2(sinX, std::sqrt(1.0f - sinX * sinX)) * kRadToDeg;
        ey = det::Atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
        ez = det::Atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    }
    return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

} // namespace ember
