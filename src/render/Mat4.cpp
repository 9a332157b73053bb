/*
 * Builds the transforms that carry a vertex from mesh space to clip space, and combines them. The
 * matrices act on column vectors, so the right-hand one of a product applies first, as in
 * projection * view * model. The literal lists are written column by column, with the translation
 * in the last four numbers.
 */
#include "render/Mat4.hpp"

#include "engine/math/MathUtil.hpp"

#include <cmath>

namespace emberlane::render {

using ember::Quat;
using ember::Vec3;

Mat4 Mat4::FromTrs(Vec3 t, Quat r, Vec3 s) {
    const Vec3 x = r * Vec3{s.x, 0, 0};
    const Vec3 y = r * Vec3{0, s.y, 0};
    const Vec3 z = r * Vec3{0, 0, s.z};
    Mat4 out;
    out.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1};
    return out;
}

Mat4 Mat4::ViewFromCamera(Vec3 position, Quat rotation) {
    // Rows of the inverse rotation are the camera's axes; z is negated so that what
    // lies in front of the camera ends up at negative view z.
    const Vec3 right = rotation * Vec3::Right();
    const Vec3 up = rotation * Vec3::Up();
    const Vec3 back = -(rotation * Vec3::Forward());
    Mat4 v;
    // The last column is minus the camera's position measured along each axis, so the camera
    // itself lands on the origin.
    v.m = {right.x, up.x, back.x, 0, right.y, up.y, back.y, 0, right.z, up.z, back.z, 0,
           -ember::Dot(right, position), -ember::Dot(up, position), -ember::Dot(back, position), 1};
    return v;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
    const float f = 1.0f / std::tan(fovYDegrees * 0.5f * ember::kDegToRad);
    Mat4 p;
    // The -1 puts -z into w, which makes the divide shrink distant things. With nearZ 1 and farZ 3
    // the z terms are -2 and -3: view z -1 gives -1 / 1 = -1, view z -3 gives 3 / 3 = 1.
    p.m = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (farZ + nearZ) / (nearZ - farZ), -1,
           0, 0, 2.0f * farZ * nearZ / (nearZ - farZ), 0};
    return p;
}

Mat4 Mat4::Ortho(float width, float height) {
    Mat4 o;
    // x = 0 maps to -1 and x = width to 2 - 1 = 1; y works alike.
    o.m = {2.0f / width, 0, 0, 0, 0, 2.0f / height, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += At(row, k) * o.At(k, c);
            r.At(row, c) = sum;
        }
    return r;
}

Vec3 Mat4::TransformPoint(Vec3 p) const {
    const float x = At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3);
    const float y = At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3);
    const float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
    const float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
    // For w near zero the coordinates come back undivided rather than as huge or infinite values.
    return std::fabs(w) > 1e-12f ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

} // namespace emberlane::render
