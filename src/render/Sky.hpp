#pragma once
// The world beyond the scene's own meshes: a sky from the zenith down to the horizon
// and a ground that runs out to it, drawn first behind everything in one full-screen
// pass. The colours follow the scene's look, so the fogged far end of the track, the
// far ground and the sky's horizon are one colour and no seam shows where the level's
// own ground ends. Distant hills stand on the horizon all around, beyond the finish too.
#include "engine/math/Color.hpp"
#include "engine/scene/Scene.hpp"

namespace emberlane::render {

struct SkyColors {
    ember::Color zenith;  // straight up
    ember::Color horizon; // where sky meets ground: the fog's colour
    ember::Color glow;    // a faint band just above the horizon
    ember::Color hills;   // the distant hills' silhouette
    ember::Color ground;  // the far ground's own colour, lit and fogged like a mesh
};

// The far ground's height: the levels' ground planes sit here, so the two meet flush.
inline constexpr float kFarGroundHeight = -0.2f;

SkyColors SkyColorsFor(const ember::SceneLook& look);

} // namespace emberlane::render
