#pragma once
// Column-major 4x4 matrix for the GPU: object poses, the camera's view and projection.
#include "engine/math/Quat.hpp"
#include "engine/math/Vec3.hpp"

#include <array>

namespace emberlane::render {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // m[col * 4 + row]

    static Mat4 Identity() { return {}; }
    // Translation * rotation * scale, as a transform composes them.
    static Mat4 FromTrs(ember::Vec3 t, ember::Quat r, ember::Vec3 s);
    // The camera looks along its +z; clip space wants it down -z, hence the mirror.
    static Mat4 ViewFromCamera(ember::Vec3 position, ember::Quat rotation);
    // OpenGL clip space; fovY in degrees.
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    // Pixels with the origin at the bottom left, as the UI lays itself out.
    static Mat4 Ortho(float width, float height);

    float& At(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    float At(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
    const float* Data() const { return m.data(); }

    Mat4 operator*(const Mat4& o) const;
    ember::Vec3 TransformPoint(ember::Vec3 p) const; // with the perspective divide
};

} // namespace emberlane::render
