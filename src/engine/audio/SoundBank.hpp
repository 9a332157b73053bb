#pragma once
// The game's sounds, rendered from the recipes of assets/sounds.json:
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
//
// Loading reads and checks the recipes and sets aside each sound's storage, but renders
// nothing: a sound is rendered the first time it is wanted (a cue or a note asks for it
// during a frame, the mix renders it before it mixes the voice, outside the frame), or
// ahead of time in small steps by a front end that plays live. The storage is fixed from
// the load on, so a voice can take its samples' address at once and a first render
// allocates nothing. A sound's samples are the same whenever it is rendered.
#include "engine/audio/SoundRecipe.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ember::audio {

using SoundId = int32_t;
inline constexpr SoundId kNoSound = -1;

struct Sound {
    std::string name;
    Recipe recipe;
    uint32_t seed = 0;          // the noise's own, from the name
    std::size_t length = 0;     // samples, mono, kSampleRate
    int32_t priority = 1;
    float vary = 3;
    float rootHz = 440;         // the first pitched layer's start: what a note transposes from
    std::unique_ptr<float[]> samples; // set aside at load, filled when rendered
    bool wanted = false, rendered = false;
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

    // Where the sound's samples are, rendered or not yet: the same address from the load on.
    const float* Storage(SoundId id) const { return Get(id).samples.get(); }
    // Marks the sound for the next RenderWanted (a play asked for it during a frame).
    void Want(SoundId id);
    bool AnyWanted() const { return wanted_ > 0; }
    // Renders every wanted sound not rendered yet. Allocates nothing.
    void RenderWanted();
    // Renders sounds not rendered yet, in the bank's order, until about `layerSamples`
    // samples of their layers are done or none is left; true when every sound is rendered.
    bool RenderAhead(std::size_t layerSamples);
    // The samples, rendered now if need be (for tools and tests; the mix uses Want).
    std::span<const float> Samples(SoundId id);
    std::size_t RenderedCount() const { return rendered_; }
    // Null when the name is known, else the problem: unknown sound "fed"; did you mean "feed"?
    std::optional<std::string> Check(std::string_view name) const;

private:
    void Render(Sound& s);

    std::vector<Sound> sounds_;
    std::size_t wanted_ = 0, rendered_ = 0;
    std::map<std::string, SoundId, std::less<>> byName_;
};

} // namespace ember::audio
