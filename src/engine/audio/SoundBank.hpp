#pragma once
// The game's sounds, rendered from the recipes of assets/sounds.json when it loads:
//
//   {"sounds": {"feed": {"gain": 0.5, "priority": 2, "vary": 3, "layers": [
//       {"shape": "triangle", "freq": 880, "freqEnd": 990, "length": 0.2,
//        "attack": 0.004, "curve": 3, "noise": 0.05, "lowpass": 5000}]}}}
//
// A sound: layers (required, at least one), gain, priority (0..10), vary (percent of
// pitch, 0..50). A layer: shape (sine, triangle, square, saw, noise) and length
// (seconds, above 0, at most 4) are required, freq (Hz) too unless the shape is noise;
// freqEnd, delay, attack, curve, gain, noise (0..1), lowpass and highpass are optional.
// Any other key, a wrong type, a number out of range or not finite is an error that
// names the file and the JSON path; a bad file leaves the bank as it was.
#include "engine/audio/SoundRecipe.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ember::audio {

using SoundId = int32_t;
inline constexpr SoundId kNoSound = -1;

struct Sound {
    std::string name;
    std::vector<float> samples; // mono, kSampleRate
    int32_t priority = 1;
    float vary = 3;
    float rootHz = 440;         // the first pitched layer's start: what a note transposes from
};

class SoundBank {
public:
    // Throws SceneError listing every problem, each as "file: /json/path: what".
    void LoadFile(const std::string& path);
    void LoadText(std::string_view text, const std::string& label);
    // The same from parsed JSON, which (unlike text) can hold NaN or infinity.
    void LoadJson(const nlohmann::json& doc, const std::string& label);

    SoundId Find(std::string_view name) const;
    const Sound& Get(SoundId id) const { return sounds_[static_cast<std::size_t>(id)]; }
    std::size_t Size() const { return sounds_.size(); }
    // Null when the name is known, else the problem: unknown sound "fed"; did you mean "feed"?
    std::optional<std::string> Check(std::string_view name) const;

private:
    std::vector<Sound> sounds_;
    std::map<std::string, SoundId, std::less<>> byName_;
};

} // namespace ember::audio
