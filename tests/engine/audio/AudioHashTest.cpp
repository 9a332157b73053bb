// The mix's checksum is its stated definition over the samples written: words of four
// samples dealt to four FNV-1a lanes in turn, the lanes hashed in order, a short last
// word folded in with its length. It does not depend on how the run's frames were cut
// into mixes (odd frame counts, silent stretches hashed without reading them).
#include "engine/audio/AudioSystem.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using ember::audio::AudioSystem;

namespace {

const std::string kAssets = EMBERLANE_ASSETS;
constexpr uint64_t kPrime = 1099511628211ull, kOffset = 14695981039346656037ull;

uint64_t Defined(const std::vector<int16_t>& samples) {
    std::array<uint64_t, 4> lanes{kOffset, kOffset, kOffset, kOffset};
    const std::size_t words = samples.size() / 4;
    for (std::size_t w = 0; w < words; ++w) {
        uint64_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) word |= static_cast<uint64_t>(static_cast<uint16_t>(samples[4 * w + k])) << (16 * k);
        lanes[w % 4] = (lanes[w % 4] ^ word) * kPrime;
    }
    uint64_t hash = kOffset;
    for (uint64_t lane : lanes) hash = (hash ^ lane) * kPrime;
    const std::size_t rest = samples.size() % 4;
    if (rest == 0) return hash;
    uint64_t last = 0;
    for (std::size_t k = 0; k < rest; ++k) last |= static_cast<uint64_t>(static_cast<uint16_t>(samples[4 * words + k])) << (16 * k);
    return ((hash ^ last) * kPrime) ^ rest;
}

TEST(AudioHashTest, TheChecksumIsItsDefinitionHoweverTheFramesAreCut) {
    // Mixes ending at these times: whole steps, odd frame counts (a pending word), a
    // long silence before the first cue and after the last.
    const std::vector<std::vector<double>> cuts = {
        {0.5, 1.0, 1.5, 2.0, 2.5, 3.0},
        {0.02, 0.0200208, 0.3000417, 0.5, 0.77, 1.0000208, 1.3, 2.0, 2.9999792, 3.0},
        {0.5, 3.0},
    };
    std::vector<uint64_t> hashes;
    for (const auto& times : cuts) {
        AudioSystem audio(3);
        audio.Bank().LoadFile(kAssets + "/sounds.json");
        std::vector<int16_t> heard;
        audio.SetOutput([&heard](const int16_t* f, std::size_t n) { heard.insert(heard.end(), f, f + 2 * n); });
        for (double t : times) {
            audio.RenderUntil(t);
            if (t == 0.5) { // the same sample in every run
                audio.Cue("feed", audio.Bank().Find("feed"));
                audio.Cue("hop", audio.Bank().Find("hop"), {1.0f, 0.0f, -0.35f});
            }
        }
        ASSERT_EQ(heard.size(), 2u * 144000u);
        EXPECT_EQ(audio.Hash(), Defined(heard));
        hashes.push_back(audio.Hash());
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[0], hashes[2]);
    // A short last word: one frame (two samples) more.
    AudioSystem audio(3);
    std::vector<int16_t> heard;
    audio.SetOutput([&heard](const int16_t* f, std::size_t n) { heard.insert(heard.end(), f, f + 2 * n); });
    audio.RenderUntil(1.0 / 48000.0 * 5);
    ASSERT_EQ(heard.size(), 10u);
    EXPECT_EQ(audio.Hash(), Defined(heard));
}

} // namespace
