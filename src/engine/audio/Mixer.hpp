#pragma once
// The mixer: a fixed set of voices, each playing one rendered sound with its own gain,
// pitch and pan, summed into a cue bus and a music bus, then through a peak limiter on
// the master bus into 16-bit stereo frames. Nothing here allocates after construction,
// and the arithmetic is plain float adds and multiplies in a fixed order, so the same
// plays give the same samples natively and in the browser.
//
// Voice stealing: a play takes a free voice; when all are busy it takes the voice of
// the lowest priority, the one started longest ago among equals, but never one of
// higher priority than its own (then the new play is dropped).
#include <array>
#include <cstddef>
#include <cstdint>

namespace ember::audio {

enum class Bus : uint8_t { Cue, Music };

struct PlayParams {
    float gain = 1;      // linear
    float pitch = 1;     // playback rate, 2 = an octave up
    float pan = 0;       // -1 left .. 1 right
    int32_t priority = 1;
    Bus bus = Bus::Cue;
    uint32_t delay = 0;  // frames of silence before it starts (a note on its beat)
};

class Mixer {
public:
    static constexpr int kVoices = 24;
    // The limiter holds every peak at or below this (about -1 dBFS).
    static constexpr float kCeiling = 0.89f;

    // Starts a sound; the samples must outlive the voice (the bank's do). Returns the
    // voice used, or -1 when the play was dropped.
    int Play(const float* samples, uint32_t length, const PlayParams& params);
    // Silences every voice on a bus (music stopped with the finishing screen).
    void StopBus(Bus bus);
    void StopAll();
    // The music bus's gain, reached smoothly over about 50 ms (ducking, the music switch).
    void SetMusicGain(float gain) { musicTarget_ = gain; }

    // Mixes `frames` stereo frames into out (interleaved left, right). True when every
    // sample written is nought (no voice played and the limiter was at rest).
    bool Render(int16_t* out, std::size_t frames);

    int ActiveVoices() const;
    // The largest absolute sample written so far, after the limiter.
    int32_t Peak() const { return peak_; }

private:
    struct Voice {
        const float* samples = nullptr;
        uint32_t length = 0;
        uint64_t position = 0;   // 32.32 fixed point, in samples
        uint64_t step = 0;       // 32.32 fixed point
        float left = 0, right = 0;
        int32_t priority = 0;
        uint64_t serial = 0;     // order of starting
        uint32_t delay = 0;      // frames still to wait
        Bus bus = Bus::Cue;
        bool live = false;
    };
    static constexpr std::size_t kBlock = 256;

    // Mixes a voice's frames onto a bus's block: added, or for the block's first voice
    // on the bus (Fresh), written, every frame the voice leaves silent set to nought.
    // On a bus whose voices this block are all centred (Mono), the two sides are the
    // same products, so only the left one is mixed and `right` is left alone.
    template <bool Fresh, bool Mono>
    void MixVoice(Voice& v, float* left, float* right, std::size_t frames);
    bool MusicGainMoves() const;
    // Steps the music's gain sample by sample over n samples into gains_, stopping
    // early once it rests.
    void StepMusicGain(std::size_t n);

    std::array<Voice, kVoices> voices_{};
    uint64_t serial_ = 0;
    float musicGain_ = 1, musicTarget_ = 1;
    float limiterGain_ = 1;
    int32_t peak_ = 0;
    std::array<float, kBlock> cueL_{}, cueR_{}, musL_{}, musR_{}, gains_{};
};

} // namespace ember::audio
