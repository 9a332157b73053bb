#include "render/Sky.hpp"

namespace emberlane::render {

namespace {

ember::Color Mix(ember::Color a, ember::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}

ember::Color Scaled(ember::Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1.0f}; }

} // namespace

SkyColors SkyColorsFor(const ember::SceneLook& look) {
    // Without fog the background is the horizon; with it the fog is, so that whatever
    // the fog swallows meets the sky in the same colour.
    const ember::Color horizon = look.fog ? look.fogColor : look.background;
    SkyColors s;
    s.horizon = {horizon.r, horizon.g, horizon.b, 1.0f};
    // Deeper and bluer overhead, as a night sky is.
    s.zenith = Mix(Scaled(s.horizon, 0.45f), ember::Color{0.01f, 0.015f, 0.06f, 1}, 0.5f);
    // Warmed by the light's colour near the horizon, like the last of a sunset.
    s.glow = Mix(s.horizon, look.lightColor, 0.12f);
    s.hills = Mix(s.horizon, ember::Color{0.0f, 0.0f, 0.02f, 1}, 0.35f);
    // The same colour as the "Ground" material the levels lay down.
    s.ground = {0.075f, 0.11f, 0.095f, 1.0f};
    return s;
}

} // namespace emberlane::render
