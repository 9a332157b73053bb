#pragma once
// A level's tune: a tiny step sequencer. Each pattern is a line of steps played by one
// instrument (a sound of the bank, transposed to each note), all patterns starting
// together and each looping on its own length, so a one-bar bass under a four-bar
// melody repeats four times:
//   "LevelMusic": {"_tempo": 84, "_stepsPerBeat": 2,
//     "_instruments": ["bell", "bass"],
//     "_patterns": ["E5 . G5 . | A5 . . .", "A2 . . . | E2 . . ."],
//     "_gains": [0.8, 1]}
// A step is a note (C4, F#3, Bb2; octave 0 to 8) or "." for silence; "|" marks a bar
// for the reader and is not a step. _gains is one gain per pattern, or none (all 1).
// No patterns, no music. The tune starts with the level, sinks under the finish and the
// win or lose phrase, and stops with the finishing screen; it is heard while the
// player's Music option is on. It only schedules notes: nothing the game does reads it.
#include "engine/audio/SoundBank.hpp"
#include "engine/scene/Component.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace emberlane {

class LevelMusic final : public ember::Component {
    EMBER_COMPONENT(LevelMusic)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    // A step's pitch in Hz, none for a rest; nullopt for text that is neither.
    struct Step {
        bool rest = true;
        float hz = 0;
    };
    static std::optional<Step> ParseStep(std::string_view token);

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    struct Pattern {
        ember::audio::SoundId sound = ember::audio::kNoSound;
        float gain = 1;
        std::vector<Step> steps;
    };
    // Everything wrong with the fields, as (field path, what), for the checker and Start.
    std::vector<std::pair<std::string, std::string>> Problems() const;

    float _tempo = 90;          // beats a minute
    int32_t _stepsPerBeat = 2;
    std::vector<std::string> _instruments;
    std::vector<std::string> _patterns;
    std::vector<float> _gains;

    std::vector<Pattern> patterns_;
    double startTime_ = 0;
    double stepSeconds_ = 0;
    long long nextStep_ = 0;
    bool playing_ = false;
};

} // namespace emberlane
