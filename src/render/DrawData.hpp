#pragma once
// What one frame draws, gathered from the scene on the CPU and handed to the GPU in a
// few instanced calls. Kept between frames so that steady frames allocate nothing.
#include "engine/math/Vec3.hpp"
#include "engine/scene/Scene.hpp"
#include "render/Mat4.hpp"
#include "render/Sky.hpp"

#include <cstdint>
#include <vector>

namespace emberlane::render {

// The built-in unit shapes, then the generated scenery (SceneryMesh.hpp), each of which
// holds all its variants.
enum class MeshShape : uint8_t { Box, Sphere, Cylinder, Cone, Plane, Quad, Rock, Spire, Log };
inline constexpr int kMeshShapeCount = 9;
inline constexpr int kMostMeshParts = 8;

// Laid out as the mesh shader's per-instance attributes read it.
struct MeshInstance {
    float model[16];
    float color[4];
    float emission[4]; // rgb already multiplied by the strength
    float part;        // which variant of a generated shape to draw (0 for the built-in ones)
};

// A run of instances of one mesh and material, drawn in one call.
struct MeshBatch {
    MeshShape shape = MeshShape::Box;
    uint32_t first = 0;
    uint32_t count = 0;
    bool transparent = false;
};

struct Sprite {
    float x, y, z, size; // world centre and diameter
    float r, g, b, a;
    float shape = 0;     // a SpriteShape
};

// A living flame: a camera-facing card standing on its foot, its fire drawn by the
// flame shader. Laid out as that shader's per-instance attributes read it.
struct FlameCard {
    float x, y, z, width;        // world position of the foot, card width
    float height, lean, intensity, seed; // lean: tip offset in widths, against the motion
    float r, g, b, a;            // the skin's colour
    float gutter = 0;            // 0 a steady fire, 1 a dying one (drawn small: low fire)
    float unused[3] = {};
};

// What a sprite draws: a soft disc (glows, particles) or a colour mark's sign.
enum class SpriteShape : int { Disc = 0, Ring = 1, Diamond = 2, Triangle = 3 };

struct SceneDraw {
    bool hasCamera = false;
    Mat4 viewProj;
    ember::Vec3 cameraPosition, cameraRight, cameraUp, cameraForward;
    float tanHalfFovX = 1, tanHalfFovY = 1; // the view's half extents at unit distance
    float seconds = 0;                      // game time, for motion that is only drawn
    ember::SceneLook look;
    SkyColors sky;                          // the world beyond the meshes, from the look
    float farGroundHeight = kFarGroundHeight;
    std::vector<MeshInstance> instances; // grouped by batch
    std::vector<MeshBatch> batches;      // opaque first, then transparent far to near
    std::vector<Sprite> glows;           // additive halos around emissive objects
    std::vector<Sprite> particles;
    std::vector<FlameCard> flames;
    std::vector<Sprite> marks;           // colour marks' signs, when the player has them on
    int playerMark = -1;                 // the flame's own mark (a SpriteShape), -1 for none

    void Clear() {
        hasCamera = false;
        instances.clear();
        batches.clear();
        glows.clear();
        particles.clear();
        flames.clear();
        marks.clear();
        playerMark = -1;
    }
};

// Screen-space shapes in framebuffer pixels (origin bottom left), in painter's order.
struct UiVertex {
    float x, y, u, v;
    float r, g, b, a;
    float kind, p1, p2, p3; // a UiShape, then its half size and corner radius in pixels
};

struct UiDraw {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool Empty() const { return indices.empty(); }
};

} // namespace emberlane::render
