#pragma once
// Triangle meshes for the shapes a scene can name (ember::MeshKind), built on the CPU
// once at start-up: unit shapes centred on the origin, the cylinder and cone along y,
// the plane in x/z facing up and the quad in x/y facing -z.
#include <cstdint>
#include <vector>

namespace emberlane::render {

struct Vertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
    float part = 0; // which variant of a generated shape it belongs to (SceneryMesh.hpp)
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices; // triangles, counter-clockwise seen from outside
};

MeshData MakeBox();
MeshData MakeSphere(int slices = 24, int stacks = 16);
MeshData MakeCylinder(int slices = 24);
MeshData MakeCone(int slices = 24);
MeshData MakePlane();
MeshData MakeQuad();

} // namespace emberlane::render
