#include "engine/audio/AudioMath.hpp"
#include "engine/audio/SoundRecipe.hpp"

#include <algorithm>
#include <cmath>

namespace ember::audio {

namespace {

constexpr double kTwoPi = 6.283185307179586476925;

// The step discontinuity correction that keeps square and saw from aliasing.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Oscillator(Shape shape, double phase, double dt, uint32_t& noise) {
    switch (shape) {
    case Shape::Sine: return SinTurns(phase);
    case Shape::Triangle: return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    case Shape::Square: {
        double v = phase < 0.5 ? 1.0 : -1.0;
        v += PolyBlep(phase, dt);
        double shifted = phase + 0.5;
        if (shifted >= 1.0) shifted -= 1.0;
        v -= PolyBlep(shifted, dt);
        return v;
    }
    case Shape::Saw: return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    case Shape::Noise: break;
    }
    noise ^= noise << 13;
    noise ^= noise >> 17;
    noise ^= noise << 5;
    return static_cast<double>(noise) / 2147483648.0 - 1.0;
}

// One-pole smoothing coefficient for a cutoff, without exp: w / (1 + w).
double OnePole(float hz) {
    const double w = kTwoPi * static_cast<double>(hz) / kSampleRate;
    return w / (1.0 + w);
}

} // namespace

namespace {
std::size_t SamplesIn(float seconds) {
    return static_cast<std::size_t>(std::llround(static_cast<double>(seconds) * kSampleRate));
}
} // namespace

std::size_t LayerLength(const Layer& layer) { return SamplesIn(layer.length); }

std::size_t RecipeLength(const Recipe& recipe) {
    std::size_t total = 0;
    for (const Layer& l : recipe.layers) total = std::max(total, SamplesIn(l.delay) + SamplesIn(l.length));
    return total;
}

void RenderRecipe(const Recipe& recipe, uint32_t seed, float* out) {
    const std::size_t total = RecipeLength(recipe);
    std::fill_n(out, total, 0.0f);

    uint32_t layerIndex = 0;
    for (const Layer& l : recipe.layers) {
        uint32_t noise = (seed ^ (0x9e3779b9u * ++layerIndex)) | 1u;
        const std::size_t begin = SamplesIn(l.delay);
        const std::size_t count = SamplesIn(l.length);
        const double octaves = l.freqEnd ? Log2(static_cast<double>(*l.freqEnd) / l.freq) : 0.0;
        const double attack = std::min(static_cast<double>(l.attack), static_cast<double>(l.length));
        const double lp = l.lowpass ? OnePole(*l.lowpass) : 0.0;
        const double hp = l.highpass ? OnePole(*l.highpass) : 0.0;
        double phase = 0, lp1 = 0, lp2 = 0, hpState = 0;
        for (std::size_t i = 0; i < count && begin + i < total; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            const double u = static_cast<double>(i) / static_cast<double>(count);
            const double freq = octaves != 0.0 ? l.freq * Exp2(octaves * u) : l.freq;
            const double dt = freq / kSampleRate;
            double v = Oscillator(l.shape, phase, dt, noise);
            if (l.noise > 0 && l.shape != Shape::Noise) {
                uint32_t& n = noise;
                const double hiss = Oscillator(Shape::Noise, 0, 0, n);
                v = v * (1.0 - l.noise) + hiss * l.noise;
            }
            phase += dt;
            phase -= std::floor(phase);

            double env = 1.0;
            if (t < attack) {
                env = t / attack;
            } else {
                const double rest = static_cast<double>(l.length) - attack;
                const double fall = rest > 0 ? 1.0 - (t - attack) / rest : 0.0;
                env = fall <= 0 ? 0.0 : Exp2(static_cast<double>(l.curve) * Log2(fall));
            }
            v *= env * l.gain;
            if (l.lowpass) {
                lp1 += lp * (v - lp1);
                lp2 += lp * (lp1 - lp2);
                v = lp2;
            }
            if (l.highpass) {
                hpState += hp * (v - hpState);
                v -= hpState;
            }
            out[begin + i] += static_cast<float>(v * recipe.gain);
        }
    }
}

} // namespace ember::audio
