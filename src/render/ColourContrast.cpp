/*
 * ShadedColour turns a material and a light into a displayed colour; the measures compare two
 * displayed colours. Both measures first undo the sRGB curve through Linear, then weigh luminance
 * alone or, through ToLab, lightness and hue together. Alpha plays no part in either.
 */
#include "render/ColourContrast.hpp"

#include <algorithm>
#include <cmath>

namespace emberlane::render {

namespace {

float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

struct Lab {
    float l, a, b;
};

Lab ToLab(ember::Color c) {
    const float r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
    const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    // The straight piece replaces the cube root near zero, where that is too steep. Black gives f
    // = 16/116, so l comes out as 116 * 16/116 - 16 = 0.
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    return {116.0f * f(y) - 16.0f, 500.0f * (f(x) - f(y)), 200.0f * (f(y) - f(z))};
}

} // namespace

ember::Color ShadedColour(const ember::Material& m, const ember::SceneLook& look, ember::Vec3 normal) {
    const ember::Vec3 l = look.lightDirection.Normalized();
    // The light direction points the way the light travels, hence the minus. A surface facing away
    // gets 0 and keeps only ambient and emission.
    const float diffuse = std::max(-ember::Dot(normal.Normalized(), l), 0.0f);
    auto channel = [&](float base, float ambient, float light, float emission) {
        const float lit = m.unlit ? 1.0f : ambient + light * diffuse;
        return base * lit + emission * m.emissionStrength;
    };
    float r = channel(m.color.r, look.ambient.r, look.lightColor.r, m.emission.r);
    float g = channel(m.color.g, look.ambient.g, look.lightColor.g, m.emission.g);
    float b = channel(m.color.b, look.ambient.b, look.lightColor.b, m.emission.b);
    // Starting from 1 leaves colours already in range untouched: (2, 1, 0.5) becomes (1, 0.5,
    // 0.25), while (0.5, 0.2, 0.1) stays.
    const float top = std::max({1.0f, r, g, b});
    return {r / top, g / top, b / top, 1.0f};
}

float RelativeLuminance(ember::Color c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

float LuminanceContrast(ember::Color a, ember::Color b) {
    const float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

float ColourDifference(ember::Color a, ember::Color b) {
    const Lab p = ToLab(a), q = ToLab(b);
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

} // namespace emberlane::render
