// The mixer: pitch changes the playback rate, pan splits the power evenly, a full set
// of voices gives up its lowest-priority, oldest voice and never one above the new
// play, the limiter keeps every sample below full scale, the music bus follows its
// gain, a delayed play starts on its own sample, playing allocates nothing, and the
// mix is sample for sample the plain frame-by-frame definition of it.
#include "engine/audio/Mixer.hpp"
#include "engine/math/DetMath.hpp"
#include "support/AllocationCounter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

using ember::audio::Bus;
using ember::audio::Mixer;
using ember::audio::PlayParams;

namespace {

std::vector<int16_t> Render(Mixer& m, std::size_t frames) {
    std::vector<int16_t> out(frames * 2);
    m.Render(out.data(), frames);
    return out;
}

std::size_t LastSound(const std::vector<int16_t>& out) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] != 0) last = i / 2 + 1;
    return last;
}

TEST(MixerTest, PitchSetsThePlaybackRate) {
    const std::vector<float> dc(1000, 0.25f);
    for (float pitch : {0.5f, 1.0f, 2.0f}) {
        Mixer m;
        PlayParams p;
        p.pitch = pitch;
        ASSERT_GE(m.Play(dc.data(), 1000, p), 0);
        EXPECT_NEAR(static_cast<double>(LastSound(Render(m, 3000))), 1000.0 / pitch, 1.0) << pitch;
        EXPECT_EQ(m.ActiveVoices(), 0);
    }
}

TEST(MixerTest, PanSplitsThePowerEvenly) {
    const std::vector<float> dc(100, 0.5f);
    struct Case {
        float pan, left, right;
    } cases[] = {{0, 0.3536f, 0.3536f}, {-1, 0.5f, 0}, {1, 0, 0.5f}};
    for (const auto& c : cases) {
        Mixer m;
        PlayParams p;
        p.pan = c.pan;
        m.Play(dc.data(), 100, p);
        const auto out = Render(m, 10);
        EXPECT_NEAR(out[10] / 32767.0, c.left, 1e-3) << c.pan;
        EXPECT_NEAR(out[11] / 32767.0, c.right, 1e-3) << c.pan;
    }
}

TEST(MixerTest, AFullMixerStealsTheLowestPriorityOldestVoice) {
    const std::vector<float> tone(48000, 0.01f);
    Mixer m;
    PlayParams p;
    std::vector<int> voices;
    for (int i = 0; i < Mixer::kVoices; ++i) {
        p.priority = i == 3 ? 0 : 2; // voice 3 is the least important
        voices.push_back(m.Play(tone.data(), 48000, p));
    }
    EXPECT_EQ(m.ActiveVoices(), Mixer::kVoices);
    p.priority = 2;
    EXPECT_EQ(m.Play(tone.data(), 48000, p), voices[3]) << "the lowest priority goes first";
    EXPECT_EQ(m.Play(tone.data(), 48000, p), voices[0]) << "then the oldest of equal priority";
    p.priority = 1;
    EXPECT_EQ(m.Play(tone.data(), 48000, p), -1) << "a less important sound is dropped";
    EXPECT_EQ(m.ActiveVoices(), Mixer::kVoices);
}

TEST(MixerTest, TheLimiterKeepsEveryPeakBelowFullScale) {
    const std::vector<float> loud(4800, 0.9f);
    Mixer m;
    for (int i = 0; i < 10; ++i) m.Play(loud.data(), 4800, {});
    const auto out = Render(m, 4800);
    EXPECT_LE(m.Peak(), static_cast<int32_t>(Mixer::kCeiling * 32767 + 1));
    EXPECT_GT(m.Peak(), 25000) << "limited, not muted";
    for (int16_t s : out) ASSERT_LT(std::abs(s), 32767);
}

TEST(MixerTest, MusicFollowsItsGainAndStopsWithItsBus) {
    const std::vector<float> dc(48000, 0.2f);
    Mixer m;
    PlayParams music;
    music.bus = Bus::Music;
    m.Play(dc.data(), 48000, music);
    m.Play(dc.data(), 48000, {});
    m.SetMusicGain(0);
    const auto out = Render(m, 24000);
    EXPECT_NEAR(out.back() / 32767.0, 0.2 * std::sqrt(0.5), 1e-3) << "the cue alone remains";
    m.StopBus(Bus::Music);
    EXPECT_EQ(m.ActiveVoices(), 1);
}

// A note placed inside the next block starts on that sample, whatever the blocks it is
// mixed in: 300 frames of delay over blocks of 100 and 256 frames alike.
TEST(MixerTest, ADelayedPlayStartsOnItsSample) {
    const std::vector<float> dc(1000, 0.5f);
    for (const std::size_t block : {std::size_t{100}, std::size_t{256}, std::size_t{1000}}) {
        Mixer m;
        PlayParams p;
        p.delay = 300;
        m.Play(dc.data(), 1000, p);
        std::vector<int16_t> out;
        for (std::size_t done = 0; done < 1600; done += block) {
            const auto part = Render(m, block);
            out.insert(out.end(), part.begin(), part.end());
        }
        std::size_t first = out.size();
        for (std::size_t i = 0; i < out.size(); ++i)
            if (out[i] != 0) {
                first = i / 2;
                break;
            }
        EXPECT_EQ(first, 300u) << "blocks of " << block;
        EXPECT_EQ(LastSound(out), 1300u) << "blocks of " << block << ": the whole sound, after its delay";
    }
}

TEST(MixerTest, PlayingAndMixingAllocateNothing) {
    const std::vector<float> tone(480, 0.1f);
    Mixer m;
    std::vector<int16_t> out(2 * 1024);
    ember::test::AllocationScope scope;
    for (int i = 0; i < 200; ++i) {
        m.Play(tone.data(), 480, {});
        m.Render(out.data(), 1024);
    }
    EXPECT_EQ(scope.Count(), 0u);
}

// The mix as it is defined, one frame at a time with nothing skipped: every voice in
// slot order adds its linearly interpolated sample times its side's gain to its bus
// (the last sample fading to nothing over its step), the music bus is scaled by its
// gain stepping toward the target, the limiter runs on every frame, and each sum is
// rounded half away from nought to 16 bits.
class ReferenceMix {
public:
    void Play(const float* samples, uint32_t length, const PlayParams& p) {
        for (Voice& v : voices_)
            if (!v.live) {
                const float pan = std::clamp(p.pan, -1.0f, 1.0f);
                const double pitch = std::clamp(static_cast<double>(p.pitch), 1.0 / 16.0, 16.0);
                v = {samples, length, 0, static_cast<uint64_t>(std::llround(pitch * 4294967296.0)),
                     p.gain * ember::det::Sqrt(0.5f * (1.0f - pan)), p.gain * ember::det::Sqrt(0.5f * (1.0f + pan)), p.delay,
                     p.bus, true};
                return;
            }
        ADD_FAILURE() << "the reference has no stealing: keep the plays under the voice count";
    }
    void SetMusicGain(float gain) { target_ = gain; }
    void Render(int16_t* out, std::size_t frames) {
        for (std::size_t f = 0; f < frames; ++f) {
            float cue[2] = {0, 0}, music[2] = {0, 0};
            for (Voice& v : voices_) {
                if (!v.live) continue;
                if (v.delay > 0) {
                    --v.delay;
                    continue;
                }
                if (v.position >= static_cast<uint64_t>(v.length) << 32) {
                    v.live = false;
                    continue;
                }
                const auto index = static_cast<uint32_t>(v.position >> 32);
                const float frac = static_cast<float>(static_cast<uint32_t>(v.position)) * (1.0f / 4294967296.0f);
                const float a = v.samples[index], b = index + 1 < v.length ? v.samples[index + 1] : 0.0f;
                const float sample = a + (b - a) * frac;
                float* bus = v.bus == Bus::Music ? music : cue;
                bus[0] += sample * v.left;
                bus[1] += sample * v.right;
                v.position += v.step;
            }
            gain_ = gain_ + (target_ - gain_) * (1.0f / 2400.0f);
            float side[2] = {cue[0] + music[0] * gain_, cue[1] + music[1] * gain_};
            const float peak = std::max(std::fabs(side[0]), std::fabs(side[1]));
            limiter_ += (1.0f - limiter_) * (1.0f / 7200.0f);
            if (peak * limiter_ > Mixer::kCeiling) limiter_ = Mixer::kCeiling / peak;
            for (int k = 0; k < 2; ++k) {
                const float scaled = std::min(std::max(side[k] * limiter_ * 32767.0f, -32767.0f), 32767.0f);
                out[2 * f + static_cast<std::size_t>(k)] = static_cast<int16_t>(scaled + std::copysign(0.5f, scaled));
            }
        }
    }

private:
    struct Voice {
        const float* samples = nullptr;
        uint32_t length = 0;
        uint64_t position = 0, step = 0;
        float left = 0, right = 0;
        uint32_t delay = 0;
        Bus bus = Bus::Cue;
        bool live = false;
    };
    std::array<Voice, Mixer::kVoices> voices_{};
    float gain_ = 1, target_ = 1, limiter_ = 1;
};

// Cues at odd pitches, pans and delays, sounds of 1 to 1000 samples, centred music
// whose gain moves, a pile of loud plays that makes the limiter work and let go, and
// silences between: mixed in blocks of many sizes, the mixer's samples are the
// reference's, every one.
TEST(MixerTest, TheMixIsTheFrameByFrameDefinitionSampleForSample) {
    uint32_t seed = 12345;
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(seed >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
    };
    std::vector<std::vector<float>> sounds;
    for (const std::size_t length : {1000u, 1u, 2u, 3u, 5u, 257u, 4800u}) {
        std::vector<float> s(length);
        for (float& x : s) x = 0.3f * noise();
        sounds.push_back(std::move(s));
    }
    std::vector<float> loud(4800, 0.9f);
    struct Event {
        std::size_t frame;
        int sound; // -1: loud, -2: a music gain
        float gain, pitch, pan;
        uint32_t delay;
        Bus bus;
    };
    const Event events[] = {
        {0, 0, 1.0f, 1.0f, 0.0f, 0, Bus::Cue},        {0, 6, 0.5f, 0.37f, 0.0f, 0, Bus::Music},
        {0, 0, 0.7f, 1.5f, -0.35f, 3, Bus::Cue},      {7, 1, 1.0f, 1.0f, 0.6f, 0, Bus::Cue},
        {7, 2, 1.0f, 0.0625f, -1.0f, 5, Bus::Cue},    {7, 3, 0.8f, 16.0f, 1.0f, 0, Bus::Cue},
        {263, 4, 1.0f, 3.3f, 0.0f, 250, Bus::Cue},    {263, 5, 0.6f, 0.999f, 0.0f, 0, Bus::Music},
        {263, -2, 0.3f, 0, 0, 0, Bus::Music},         {563, 0, 0.4f, 2.0f, 0.0f, 100, Bus::Music},
        {1563, -1, 1.0f, 1.0f, 0.0f, 0, Bus::Cue},    {1563, -1, 1.0f, 1.01f, 0.2f, 0, Bus::Cue},
        {1600, -1, 1.0f, 0.99f, 0.0f, 0, Bus::Cue},   {1600, -2, 1.0f, 0, 0, 0, Bus::Music},
        {6000, 6, 0.5f, 1.25f, 0.0f, 0, Bus::Music},  {6000, 5, 0.9f, 0.5f, -0.5f, 0, Bus::Cue},
        {20000, 0, 1.0f, 0.8f, 0.0f, 0, Bus::Cue},
    };
    const std::size_t blocks[] = {7, 256, 300, 1000, 1, 37, 512};
    Mixer mixer;
    ReferenceMix reference;
    std::vector<int16_t> got, want;
    std::size_t done = 0, next = 0;
    for (std::size_t b = 0; done < 30000; ++b) {
        for (; next < std::size(events) && events[next].frame <= done; ++next) {
            const Event& e = events[next];
            if (e.sound == -2) {
                mixer.SetMusicGain(e.gain);
                reference.SetMusicGain(e.gain);
                continue;
            }
            const auto& s = e.sound == -1 ? loud : sounds[static_cast<std::size_t>(e.sound)];
            PlayParams p;
            p.gain = e.gain;
            p.pitch = e.pitch;
            p.pan = e.pan;
            p.delay = e.delay;
            p.bus = e.bus;
            p.priority = 1;
            ASSERT_GE(mixer.Play(s.data(), static_cast<uint32_t>(s.size()), p), 0);
            reference.Play(s.data(), static_cast<uint32_t>(s.size()), p);
        }
        const std::size_t n = blocks[b % std::size(blocks)];
        got.resize(2 * (done + n));
        want.resize(2 * (done + n));
        mixer.Render(got.data() + 2 * done, n);
        reference.Render(want.data() + 2 * done, n);
        done += n;
    }
    int32_t peak = 0;
    for (int16_t s : want) peak = std::max(peak, static_cast<int32_t>(std::abs(s)));
    ASSERT_GT(peak, static_cast<int32_t>(Mixer::kCeiling * 32767) - 2) << "the limiter never worked";
    EXPECT_EQ(mixer.Peak(), peak);
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "frame " << i / 2 << (i % 2 ? " right" : " left");
}

} // namespace
