#pragma once
// What the last frame cost the renderer, for the closing note and `--stats`.
#include <cstdint>

namespace emberlane::render {

struct RenderStats {
    uint32_t drawCalls = 0;
    uint32_t meshInstances = 0;
    uint32_t triangles = 0;
    uint32_t glows = 0;
    uint32_t particles = 0;
    uint32_t marks = 0;  // colour marks' signs
    uint32_t flames = 0; // living flames' cards
    uint32_t uiQuads = 0;
    double gatherMs = 0; // reading the scene into draw lists
    double submitMs = 0; // issuing GL calls (and waiting for the GPU when asked to)
};

} // namespace emberlane::render
