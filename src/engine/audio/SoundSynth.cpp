/*
 * Renders a recipe of sound layers into one buffer of float samples. RecipeLength tells the caller
 * how much room the mix needs; RenderRecipe clears that much and adds the layers one after
 * another. A layer runs oscillator, noise mix, envelope, low-pass, high-pass, in that order.
 * Phase, filter and noise state pass from each sample to the next, so samples must be made in
 * order; only pitch and envelope can be worked out in batches.
 */
#include "engine/audio/AudioMath.hpp"
#include "engine/audio/SoundRecipe.hpp"

#include <algorithm>
#include <cmath>

namespace ember::audio {

namespace {

constexpr double kTwoPi = 6.283185307179586476925;

// The step discontinuity correction that keeps square and saw from aliasing.
double PolyBlep(double t, double dt) {
    // Just after the step the correction climbs from -1 at t = 0 to 0 at t = dt; just before the
    // wrap it climbs from 0 to 1.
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
        // The falling edge sits at phase 0.5, so half a turn moves it to 0, where PolyBlep expects
        // a step. At phase 0.5, v is -1 and the correction -1, giving 0, the middle of the jump.
        double shifted = phase + 0.5;
        if (shifted >= 1.0) shifted -= 1.0;
        v -= PolyBlep(shifted, dt);
        return v;
    }
    case Shape::Saw: return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    case Shape::Noise: break;
    }
    // Xorshift: a state of zero would stay zero for good, so the caller must seed it with
    // something else.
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
constexpr std::size_t kChunk = 64;

std::size_t SamplesIn(float seconds) {
    return static_cast<std::size_t>(std::llround(static_cast<double>(seconds) * kSampleRate));
}
} // namespace

std::size_t LayerLength(const Layer& layer) { return SamplesIn(layer.length); }

std::size_t RecipeLength(const Recipe& recipe) {
    std::size_t total = 0;
    // Delay and length are rounded separately, as in RenderRecipe. Two times of half a sample each
    // take 1 + 1 = 2 samples, while their rounded sum would be 1.
    for (const Layer& l : recipe.layers) total = std::max(total, SamplesIn(l.delay) + SamplesIn(l.length));
    return total;
}

// The caller owns out and must provide RecipeLength(recipe) samples.
void RenderRecipe(const Recipe& recipe, uint32_t seed, float* out) {
    const std::size_t total = RecipeLength(recipe);
    std::fill_n(out, total, 0.0f);

    uint32_t layerIndex = 0;
    for (const Layer& l : recipe.layers) {
        // Each layer gets its own repeatable noise sequence from the seed; the low bit keeps the
        // state from being zero.
        uint32_t noise = (seed ^ (0x9e3779b9u * ++layerIndex)) | 1u;
        const std::size_t begin = SamplesIn(l.delay);
        const std::size_t count = SamplesIn(l.length);
        // The glide is even in pitch: 220 to 880 Hz is 2 octaves, so halfway through it stands at
        // 440.
        const double octaves = l.freqEnd ? Log2(static_cast<double>(*l.freqEnd) / l.freq) : 0.0;
        // Capped so that the time left for the fall is never negative.
        const double attack = std::min(static_cast<double>(l.attack), static_cast<double>(l.length));
        const double lp = l.lowpass ? OnePole(*l.lowpass) : 0.0;
        const double hp = l.highpass ? OnePole(*l.highpass) : 0.0;
        const std::size_t end = std::min(count, total - begin);
        double phase = 0, lp1 = 0, lp2 = 0, hpState = 0;
        // A chunk's pitches and envelope first, the powers and logarithms many at a time
        // (the same values one call each would give), then its samples one after another.
        double freqs[kChunk], envs[kChunk], falls[kChunk], powers[kChunk];
        std::size_t fallAt[kChunk];
        for (std::size_t c = 0; c < end; c += kChunk) {
            const std::size_t m = std::min(kChunk, end - c);
            if (octaves != 0.0) {
                for (std::size_t j = 0; j < m; ++j)
                    powers[j] = octaves * (static_cast<double>(c + j) / static_cast<double>(count));
                Exp2Many(powers, freqs, m);
                for (std::size_t j = 0; j < m; ++j) freqs[j] = l.freq * freqs[j];
            } else {
                for (std::size_t j = 0; j < m; ++j) freqs[j] = l.freq;
            }
            std::size_t falling = 0;
            for (std::size_t j = 0; j < m; ++j) {
                const double t = static_cast<double>(c + j) / kSampleRate;
                if (t < attack) {
                    envs[j] = t / attack;
                } else {
                    const double rest = static_cast<double>(l.length) - attack;
                    const double fall = rest > 0 ? 1.0 - (t - attack) / rest : 0.0;
                    envs[j] = 0.0;
                    if (!(fall <= 0)) {
                        falls[falling] = fall;
                        fallAt[falling++] = j;
                    }
                }
            }
            // Computes fall^curve as 2^(curve * log2(fall)): a fall of 0.5 with curve 2 goes -1,
            // -2, 0.25. Only falls above zero were gathered, as zero has no logarithm, and fallAt
            // puts the results back in place.
            Log2Many(falls, powers, falling);
            for (std::size_t k = 0; k < falling; ++k) powers[k] = static_cast<double>(l.curve) * powers[k];
            Exp2Many(powers, falls, falling);
            for (std::size_t k = 0; k < falling; ++k) envs[fallAt[k]] = falls[k];

            for (std::size_t j = 0; j < m; ++j) {
                const std::size_t i = c + j;
                const double dt = freqs[j] / kSampleRate;
                double v = Oscillator(l.shape, phase, dt, noise);
                if (l.noise > 0 && l.shape != Shape::Noise) {
                    uint32_t& n = noise;
                    const double hiss = Oscillator(Shape::Noise, 0, 0, n);
                    v = v * (1.0 - l.noise) + hiss * l.noise;
                }
                phase += dt;
                // Oscillator needs a phase in [0, 1); floor wraps it even when a step exceeds a
                // whole turn.
                phase -= std::floor(phase);
                v *= envs[j] * l.gain;
                if (l.lowpass) {
                    // Two equal poles in series cut the highs more steeply than one.
                    lp1 += lp * (v - lp1);
                    lp2 += lp * (lp1 - lp2);
                    v = lp2;
                }
                if (l.highpass) {
                    // hpState follows the slow part of the signal, and subtracting it leaves the
                    // highs.
                    hpState += hp * (v - hpState);
                    v -= hpState;
                }
                // Layers may overlap, so they add up; the sum is not clamped to -1..1.
                out[begin + i] += static_cast<float>(v * recipe.gain);
            }
        }
    }
}

} // namespace ember::audio
