// Sounds render when they are first played, not when the bank loads: loading renders
// nothing, a cue's sound is rendered by the next mix before any voice reads it, that
// first render allocates nothing, and the mix is sample for sample the same whether the
// bank was rendered ahead, on demand, or ahead in small steps.
#include "engine/audio/AudioSystem.hpp"
#include "support/AllocationCounter.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using ember::audio::AudioSystem;
using ember::test::AllocationScope;

namespace {

const std::string kAssets = EMBERLANE_ASSETS;

enum class Ahead { Nothing, Everything, InSteps };

// A few cues and notes over two seconds, the mix kept and its checksum returned.
std::string Play(Ahead ahead, std::vector<int16_t>* out = nullptr) {
    AudioSystem audio(7);
    audio.Bank().LoadFile(kAssets + "/sounds.json");
    if (ahead == Ahead::Everything) audio.Bank().RenderAhead(std::numeric_limits<std::size_t>::max());
    if (ahead == Ahead::InSteps) audio.SetRenderAhead(4000);
    if (out) audio.SetOutput([out](const int16_t* f, std::size_t n) { out->insert(out->end(), f, f + 2 * n); });
    const auto& bank = audio.Bank();
    for (int frame = 0; frame < 100; ++frame) {
        const double t = frame * 0.02;
        audio.RenderUntil(t + 0.02);
        if (frame == 3) audio.Cue("feed", bank.Find("feed"));
        if (frame == 10) audio.Note(bank.Find("pluck"), 330.0f, 0.5f, t + 0.03);
        if (frame == 40) audio.Cue("win", bank.Find("win"));
        if (frame == 41) audio.Cue("feed", bank.Find("feed"), {1.0f, 2.0f, 0.3f});
    }
    return audio.HashHex();
}

TEST(LazyRenderTest, LoadingRendersNothingAndAPlayRendersItsSoundBeforeItIsMixed) {
    AudioSystem audio(1);
    audio.Bank().LoadFile(kAssets + "/sounds.json");
    EXPECT_EQ(audio.Bank().RenderedCount(), 0u);
    const auto feed = audio.Bank().Find("feed");
    audio.RenderUntil(0.02);
    audio.Cue("feed", feed);
    EXPECT_FALSE(audio.Bank().Get(feed).rendered) << "rendered inside the frame that played it";
    {
        AllocationScope scope;
        audio.RenderUntil(0.04);
        EXPECT_EQ(scope.Count(), 0u) << "the first render allocated";
    }
    EXPECT_TRUE(audio.Bank().Get(feed).rendered);
    EXPECT_EQ(audio.Bank().RenderedCount(), 1u);
    std::vector<int16_t> heard;
    audio.SetOutput([&heard](const int16_t* f, std::size_t n) { heard.insert(heard.end(), f, f + 2 * n); });
    audio.RenderUntil(0.1);
    bool sound = false;
    for (int16_t s : heard) sound = sound || s != 0;
    EXPECT_TRUE(sound) << "the cue was not heard";
}

TEST(LazyRenderTest, TheMixIsTheSameWhenEverySoundIsRendered) {
    std::vector<int16_t> nothing, everything, steps;
    const std::string a = Play(Ahead::Nothing, &nothing);
    EXPECT_EQ(Play(Ahead::Everything, &everything), a);
    EXPECT_EQ(Play(Ahead::InSteps, &steps), a);
    EXPECT_EQ(nothing, everything);
    EXPECT_EQ(nothing, steps);
}

TEST(LazyRenderTest, RenderingAheadInStepsFinishesTheBank) {
    AudioSystem audio(1);
    audio.Bank().LoadFile(kAssets + "/sounds.json");
    audio.SetRenderAhead(50000);
    std::size_t before = 0;
    for (int frame = 1; frame <= 200 && audio.Bank().RenderedCount() < audio.Bank().Size(); ++frame) {
        audio.RenderUntil(frame * 0.02);
        EXPECT_GT(audio.Bank().RenderedCount(), before) << "no progress at frame " << frame;
        before = audio.Bank().RenderedCount();
    }
    EXPECT_EQ(audio.Bank().RenderedCount(), audio.Bank().Size());
}

} // namespace
