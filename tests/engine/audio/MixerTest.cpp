// The mixer: pitch changes the playback rate, pan splits the power evenly, a full set
// of voices gives up its lowest-priority, oldest voice and never one above the new
// play, the limiter keeps every sample below full scale, the music bus follows its
// gain, a delayed play starts on its own sample, and playing allocates nothing.
#include "engine/audio/Mixer.hpp"
#include "support/AllocationCounter.hpp"

#include <gtest/gtest.h>

#include <cmath>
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

} // namespace
