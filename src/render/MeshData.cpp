/*
 * Generates vertices and 16-bit triangle indices for the unit shapes. Each Make function starts an
 * empty mesh and appends to it; flat parts go through AddFace or AddCap, which read the current
 * vertex count first and offset their indices by it, so parts can be added one after another.
 * Vertices are duplicated wherever two surfaces meet at an edge or a texture wraps round, because
 * a vertex holds just one normal and one uv.
 */
#include "render/MeshData.hpp"

#include "engine/math/MathUtil.hpp"
#include "engine/math/Vec3.hpp"

#include <cmath>

namespace emberlane::render {

using ember::Vec3;

namespace {

// The number the next added vertex will get, so it must be read before Add is called. A mesh has
// to stay within 65536 vertices, or the cast wraps and triangles point at the wrong ones.
uint16_t Index(const MeshData& m) { return static_cast<uint16_t>(m.vertices.size()); }

void Add(MeshData& m, Vec3 p, Vec3 n, float u, float v) { m.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v}); }

// A flat quad from four corners in counter-clockwise order seen from its front.
void AddFace(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    const uint16_t i = Index(m);
    Add(m, a, n, 0, 0);
    Add(m, b, n, 1, 0);
    Add(m, c, n, 1, 1);
    Add(m, d, n, 0, 1);
    // Both triangles run along the diagonal a-c and keep the corners' winding: a, b, c and a, c,
    // d.
    m.indices.insert(m.indices.end(), {i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2), i,
                                       static_cast<uint16_t>(i + 2), static_cast<uint16_t>(i + 3)});
}

// A disc at height y facing up (or down), its rim shared by nothing so normals stay flat.
void AddCap(MeshData& m, float y, float radius, int slices, bool up) {
    const uint16_t centre = Index(m);
    const Vec3 n{0, up ? 1.0f : -1.0f, 0};
    Add(m, {0, y, 0}, n, 0.5f, 0.5f);
    // The rim has slices + 1 points: the last repeats the first position, so the final triangle
    // can use s + 1 without wrapping back. slices must be above zero, since the angle is divided
    // by it.
    for (int s = 0; s <= slices; ++s) {
        const float a = 2.0f * ember::kPi * static_cast<float>(s) / static_cast<float>(slices);
        Add(m, {radius * std::cos(a), y, radius * std::sin(a)}, n, 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
    }
    for (int s = 0; s < slices; ++s) {
        const auto a = static_cast<uint16_t>(centre + 1 + s);
        const auto b = static_cast<uint16_t>(a + 1);
        // Rising angle turns from +x towards +z, which is clockwise seen from above, so the upper
        // cap takes the rim points in reverse to face up.
        if (up) m.indices.insert(m.indices.end(), {centre, b, a});
        else m.indices.insert(m.indices.end(), {centre, a, b});
    }
}

} // namespace

// Six separate faces of four vertices give 24 vertices and 36 indices; sharing the 8 corners would
// blend the normals across the edges.
MeshData MakeBox() {
    MeshData m;
    const float h = 0.5f;
    AddFace(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    AddFace(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    AddFace(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    AddFace(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    AddFace(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    AddFace(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    return m;
}

// Rings run from the top pole (phi 0, v 1) to the bottom one (phi pi, v 0). The defaults give 17
// rings of 25 points, 425 vertices; finer meshes must still fit the 16-bit indices.
MeshData MakeSphere(int slices, int stacks) {
    MeshData m;
    for (int st = 0; st <= stacks; ++st) {
        const float phi = ember::kPi * static_cast<float>(st) / static_cast<float>(stacks);
        // The extra point at the end of each ring sits where the first one does but has u = 1, so
        // the texture does not run backwards across the last slice.
        for (int sl = 0; sl <= slices; ++sl) {
            const float theta = 2.0f * ember::kPi * static_cast<float>(sl) / static_cast<float>(slices);
            const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            // On a sphere about the origin the unit normal is also the direction of the point, so
            // half of it is the position at radius 0.5.
            Add(m, n * 0.5f, n, static_cast<float>(sl) / static_cast<float>(slices),
                1.0f - static_cast<float>(st) / static_cast<float>(stacks));
        }
    }
    const int row = slices + 1;
    for (int st = 0; st < stacks; ++st)
        for (int sl = 0; sl < slices; ++sl) {
            // a is on the upper ring and b straight below it: for st 1, sl 2 and 24 slices, a = 25
            // + 2 = 27 and b = 52. At the poles one of the two triangles has no area, as its ring
            // is a single point.
            const auto a = static_cast<uint16_t>(st * row + sl);
            const auto b = static_cast<uint16_t>(a + row);
            m.indices.insert(m.indices.end(), {a, static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(a + 1),
                                               static_cast<uint16_t>(b + 1), b});
        }
    return m;
}

MeshData MakeCylinder(int slices) {
    MeshData m;
    const float r = 0.5f;
    const uint16_t base = Index(m);
    // Side points come in pairs, bottom then top, so slice s starts at base + 2 * s and the next
    // slice's pair is a + 2 and a + 3.
    for (int s = 0; s <= slices; ++s) {
        const float a = 2.0f * ember::kPi * static_cast<float>(s) / static_cast<float>(slices);
        const Vec3 n{std::cos(a), 0, std::sin(a)};
        const float u = static_cast<float>(s) / static_cast<float>(slices);
        Add(m, {r * n.x, -0.5f, r * n.z}, n, u, 0);
        Add(m, {r * n.x, 0.5f, r * n.z}, n, u, 1);
    }
    for (int s = 0; s < slices; ++s) {
        const auto a = static_cast<uint16_t>(base + 2 * s);
        m.indices.insert(m.indices.end(), {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2),
                                           static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 3),
                                           static_cast<uint16_t>(a + 2)});
    }
    // The caps add their own rims: their normals point along y, while the side's point outwards.
    AddCap(m, 0.5f, r, slices, true);
    AddCap(m, -0.5f, r, slices, false);
    return m;
}

MeshData MakeCone(int slices) {
    // Tip up at y = 0.5, base at y = -0.5.
    MeshData m;
    const float r = 0.5f;
    // The outward normal rises by radius over height; the height is 1, so that ratio is just r.
    const float slope = r; // normal tilt for a cone as tall as it is wide
    for (int s = 0; s < slices; ++s) {
        const float a0 = 2.0f * ember::kPi * static_cast<float>(s) / static_cast<float>(slices);
        const float a1 = 2.0f * ember::kPi * static_cast<float>(s + 1) / static_cast<float>(slices);
        const float am = 0.5f * (a0 + a1);
        const uint16_t i = Index(m);
        Add(m, {r * std::cos(a0), -0.5f, r * std::sin(a0)}, Vec3{std::cos(a0), slope, std::sin(a0)}.Normalized(), 0, 0);
        // Each slice has its own tip vertex, with the normal of the slice's middle angle. A single
        // shared tip would have no one direction that suits the whole side.
        Add(m, {0, 0.5f, 0}, Vec3{std::cos(am), slope, std::sin(am)}.Normalized(), 0.5f, 1);
        Add(m, {r * std::cos(a1), -0.5f, r * std::sin(a1)}, Vec3{std::cos(a1), slope, std::sin(a1)}.Normalized(), 1, 0);
        m.indices.insert(m.indices.end(), {i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2)});
    }
    AddCap(m, -0.5f, r, slices, false);
    return m;
}

// One face only, wound to be seen from above.
MeshData MakePlane() {
    MeshData m;
    AddFace(m, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {0, 1, 0});
    return m;
}

// The corners start at +x because the face looks towards -z; starting at -x would turn the winding
// round.
MeshData MakeQuad() {
    MeshData m;
    AddFace(m, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, -1});
    return m;
}

} // namespace emberlane::render
