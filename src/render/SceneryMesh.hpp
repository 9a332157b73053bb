#pragma once
// Low-poly scenery generated on the CPU at start-up: irregular faceted solids grown from
// a few parameters and an integer hash, never from a library's random numbers or trig,
// so every build makes the same bits. Each shape comes in a few variants held in one
// mesh; every vertex carries its variant's number (`part`) and the mesh shader drops the
// triangles of the variants an instance does not draw, so all variants of a shape go
// out in one instanced call. Flat shaded (every triangle has its own three vertices),
// in the unit box of the built-in shapes (-0.5..0.5 on every axis, x/z filled).
#include "render/MeshData.hpp"

#include <cstdint>

namespace emberlane::render {

// Shapes that often stand together share a mesh (one call for both), as long as the
// mesh stays small: every instance runs through all of its vertices.
inline constexpr int kRockVariants = 4;    // rocks: parts 0..3, the slab over each one's top 4..7
inline constexpr int kTreeVariants = 4;    // spires: trees' crowns 0..3, then crystals
inline constexpr int kCrystalVariants = 4; // 4..7
inline constexpr int kLogVariants = 3;     // logs: parts 0..2, then the lantern's head
inline constexpr int kLanternHeadPart = kLogVariants;

MeshData MakeRocks(uint32_t seed = 1);
MeshData MakeSpires(uint32_t seed = 2);
MeshData MakeLogs(uint32_t seed = 4);

// Triangles of each part of a generated mesh, for the renderer's counts.
int PartTriangles(const MeshData& mesh, int part);

} // namespace emberlane::render
