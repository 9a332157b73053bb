#pragma once
// How far apart two colours read on screen, computed on the CPU from materials and a
// scene's look exactly as the mesh shader lights them: the colour a surface shows,
// its luminance contrast (WCAG's ratio) and its CIELAB colour difference (CIE76).
// The contrast test and docs/colours.md use it to keep the flame and the lanterns
// readable against every level's ground and fog.
#include "engine/math/Color.hpp"
#include "engine/math/Vec3.hpp"
#include "engine/render/Material.hpp"
#include "engine/scene/Scene.hpp"

namespace emberlane::render {

// The colour the mesh shader gives a surface of this material facing `normal` under
// the look's light, before fog (emission added, bright colours scaled to keep their hue).
ember::Color ShadedColour(const ember::Material& material, const ember::SceneLook& look,
                          ember::Vec3 normal = ember::Vec3{0, 1, 0});

// Relative luminance of a displayed sRGB colour, 0 (black) to 1 (white).
float RelativeLuminance(ember::Color c);
// (lighter + 0.05) / (darker + 0.05): 1 for equal luminance, 21 for white on black.
float LuminanceContrast(ember::Color a, ember::Color b);
// Euclidean distance in CIELAB (D65): about 2.3 is just noticeable, 100 is black to white.
float ColourDifference(ember::Color a, ember::Color b);

} // namespace emberlane::render
