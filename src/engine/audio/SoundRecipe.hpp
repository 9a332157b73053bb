#pragma once
// A sound described as a recipe: layers of one oscillator each, with a pitch sweep, an
// envelope, some noise and a gentle filter, rendered once, the first time it is wanted.
// The file format is in SoundBank.hpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ember::audio {

enum class Shape : uint8_t { Sine, Triangle, Square, Saw, Noise };
inline constexpr std::array<std::string_view, 5> kShapeNames{"sine", "triangle", "square", "saw", "noise"};

struct Layer {
    Shape shape = Shape::Sine;
    float freq = 440;                 // Hz at the start
    std::optional<float> freqEnd;     // Hz at the end; the sweep is even in octaves
    float delay = 0;                  // seconds after the sound starts
    float length = 0.1f;              // seconds, attack included
    float attack = 0.005f;            // seconds of linear rise
    float curve = 2;                  // the fall after the attack: (1 - u)^curve
    float gain = 1;
    float noise = 0;                  // 0..1: how much of the layer is noise
    std::optional<float> lowpass;     // Hz, two gentle one-pole stages
    std::optional<float> highpass;    // Hz
};

struct Recipe {
    std::vector<Layer> layers;
    float gain = 1;
    int32_t priority = 1;   // a voice of lower priority is given up first when all are busy
    float vary = 3;         // each play varies its pitch by up to this many percent
};

// Samples in a layer (its length), and in the whole recipe (the latest layer's end).
std::size_t LayerLength(const Layer& layer);
std::size_t RecipeLength(const Recipe& recipe);
// The recipe's RecipeLength samples at kSampleRate, mono, written to out; `seed` makes
// the noise of each sound its own. Allocates nothing.
void RenderRecipe(const Recipe& recipe, uint32_t seed, float* out);

} // namespace ember::audio
