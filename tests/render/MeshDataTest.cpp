/*
 * Checks the built-in meshes by their geometry alone. For each shape it measures the bounding box
 * over the vertices, then walks the index list in threes and compares each triangle's winding with
 * the normals stored at its corners. A last test fixes which way the two flat shapes face.
 */
#include "render/MeshData.hpp"

#include "engine/math/Vec3.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace emberlane::render {
namespace {

using ember::Vec3;

Vec3 P(const Vertex& v) { return {v.px, v.py, v.pz}; }

// Every shape is a closed (or flat) unit shape centred on the origin whose triangles
// face the way their normals do, so back-face culling keeps the outside.
TEST(MeshData, ShapesAreUnitSizedAndWoundOutwards) {
    struct Case {
        const char* name;
        MeshData mesh;
        Vec3 extent;
    };
    const Case cases[] = {{"box", MakeBox(), {1, 1, 1}},           {"sphere", MakeSphere(), {1, 1, 1}},
                          {"cylinder", MakeCylinder(), {1, 1, 1}}, {"cone", MakeCone(), {1, 1, 1}},
                          {"plane", MakePlane(), {1, 0, 1}},       {"quad", MakeQuad(), {1, 1, 0}}};
    for (const Case& c : cases) {
        // The bounds start inside out, so the first vertex replaces both of them.
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const Vertex& v : c.mesh.vertices) {
            lo = {std::min(lo.x, v.px), std::min(lo.y, v.py), std::min(lo.z, v.pz)};
            hi = {std::max(hi.x, v.px), std::max(hi.y, v.py), std::max(hi.z, v.pz)};
        }
        EXPECT_NEAR(hi.x - lo.x, c.extent.x, 1e-3) << c.name;
        EXPECT_NEAR(hi.y - lo.y, c.extent.y, 1e-3) << c.name;
        EXPECT_NEAR(hi.z - lo.z, c.extent.z, 1e-3) << c.name;
        // Opposite bounds cancel when the shape is centred: -0.5 + 0.5 = 0.
        EXPECT_NEAR(hi.x + lo.x, 0, 1e-3) << c.name;
        EXPECT_NEAR(hi.y + lo.y, 0, 1e-3) << c.name;
        ASSERT_EQ(c.mesh.indices.size() % 3, 0u) << c.name;
        for (std::size_t i = 0; i < c.mesh.indices.size(); i += 3) {
            const Vertex& a = c.mesh.vertices[c.mesh.indices[i]];
            const Vertex& b = c.mesh.vertices[c.mesh.indices[i + 1]];
            const Vertex& d = c.mesh.vertices[c.mesh.indices[i + 2]];
            // The cross product of two edges follows the order of the indices; swapping two
            // corners would flip its sign.
            const Vec3 face = ember::Cross(P(b) - P(a), P(d) - P(a));
            // A triangle with almost no area has no reliable direction, so its sign would be
            // noise.
            if (face.Length() < 1e-7f) continue; // a sphere's pole slivers
            // The sum need not be normalised, as only the sign of the dot product matters.
            const Vec3 normal = Vec3{a.nx + b.nx + d.nx, a.ny + b.ny + d.ny, a.nz + b.nz + d.nz};
            EXPECT_GT(ember::Dot(face, normal), 0) << c.name << " triangle " << i / 3;
        }
    }
}

TEST(MeshData, QuadFacesTheCameraAndPlaneFacesUp) {
    // The quad's normal points along -z, towards a camera that looks along +z.
    EXPECT_EQ(MakeQuad().vertices[0].nz, -1);
    EXPECT_EQ(MakePlane().vertices[0].ny, 1);
}

} // namespace
} // namespace emberlane::render
