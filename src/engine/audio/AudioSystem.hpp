#pragma once
// The engine's sound: the bank of rendered recipes, the mixer, and the clock that turns
// game time into sample frames. Components ask for cues and notes during a frame;
// before each frame the front end calls RenderUntil(the frame's time), which mixes
// exactly the frames up to that time and hands them to the platform's output (OpenAL,
// a WAV file, or nothing), so a cue of the frame at time t starts at sample t. Nothing here feeds back into the simulation: the pitch variation comes
// from a generator of its own, seeded from the run's seed, never from the game's.
#include "engine/audio/Mixer.hpp"
#include "engine/audio/SoundBank.hpp"
#include "engine/math/Random.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ember::audio {

struct CueParams {
    float gain = 1;
    float semitones = 0; // above the sound's own pitch (a streak climbing)
    float pan = 0;
};

class AudioSystem {
public:
    explicit AudioSystem(uint64_t seed);

    SoundBank& Bank() { return bank_; }
    const SoundBank& Bank() const { return bank_; }
    Mixer& GetMixer() { return mixer_; }

    // A cue of the game: told to the observer (the trace) whether or not it is heard,
    // played when sound is on and the sound exists.
    void Cue(std::string_view cue, SoundId sound, const CueParams& params = {});
    // One note of the music: the sound transposed to `hz`, starting at game time `at`
    // (at or after the frames already mixed; earlier starts at once).
    void Note(SoundId sound, float hz, float gain, double at);
    void StopMusic() { mixer_.StopBus(Bus::Music); }

    void SetSoundOn(bool on) { soundOn_ = on; }
    void SetMusicOn(bool on);
    bool SoundOn() const { return soundOn_; }
    bool MusicOn() const { return musicOn_; }
    // Music sinks well below the cues while ducked (the finish, the win and lose phrases).
    void SetDucked(bool ducked);

    void SetCueObserver(std::function<void(std::string_view cue)> observer) { cueObserver_ = std::move(observer); }

    // Where finished frames go: interleaved stereo 16-bit at kSampleRate.
    using Output = std::function<void(const int16_t* frames, std::size_t count)>;
    void SetOutput(Output output) { output_ = std::move(output); }
    // Mixes every frame up to game time `seconds` (frames already mixed stay mixed),
    // first rendering the sounds played for the first time since the last call.
    void RenderUntil(double seconds);
    // A front end that plays live renders the bank ahead of need, about this many layer
    // samples after each mix, so a first play never waits for a long render; 0 (the
    // default, as the headless runner has it) renders only what is played. The samples
    // are the same either way.
    void SetRenderAhead(std::size_t layerSamples) { renderAhead_ = layerSamples; }

    uint64_t FramesRendered() const { return framesRendered_; }
    // The mix's checksum. The samples written, interleaved, make 64-bit words of four
    // (the first in the low bits); word k goes to lane k % 4, each lane an FNV-1a chain
    // from the offset basis. The four lanes' values are then hashed in order, FNV-1a
    // again, and a short last word is folded in with its length. Four chains, so the
    // multiplies of one round do not wait for each other.
    static constexpr std::size_t kHashLanes = 4;
    uint64_t Hash() const;
    std::string HashHex() const;

private:
    void HashSamples(const int16_t* samples, std::size_t count);
    void Fold(uint64_t word);
    // As HashSamples over `words` words of four nought samples, without reading them.
    void HashSilence(std::size_t words);
    void Pend(int16_t sample);

    SoundBank bank_;
    Mixer mixer_;
    Random variation_;
    std::function<void(std::string_view)> cueObserver_;
    Output output_;
    bool soundOn_ = true, musicOn_ = true;
    std::size_t renderAhead_ = 0;
    uint64_t framesRendered_ = 0;
    std::array<uint64_t, kHashLanes> lanes_{14695981039346656037ull, 14695981039346656037ull, 14695981039346656037ull,
                                            14695981039346656037ull};
    uint64_t words_ = 0;
    uint64_t pendingWord_ = 0;
    uint32_t pendingCount_ = 0;
    std::array<int16_t, 2 * 512> block_{};
};

} // namespace ember::audio
