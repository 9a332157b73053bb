// Sound recipes: the shipped file loads, every cue the game plays has a sound, each
// sound stays within its length, and bad recipes are refused with the file and the
// JSON path of every problem, leaving the bank as it was.
#include "engine/audio/AudioMath.hpp"
#include "engine/audio/SoundBank.hpp"
#include "engine/scene/SceneError.hpp"
#include "game/audio/SoundCues.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using ember::audio::SoundBank;
using nlohmann::json;
using ::testing::HasSubstr;

namespace {

// The macro has to come from the build as something a std::string can be made from; "/sounds.json"
// is appended to it, so the slash belongs to the suffix.
const std::string kAssets = EMBERLANE_ASSETS;

// Wraps one layer as the sole layer of a sound called "blip", so a fault in it is reported under
// /sounds/blip/layers/0. json::array keeps the list an array instead of leaving the library to
// infer it from braces.
json OneLayer(json layer) { return json{{"sounds", {{"blip", {{"layers", json::array({layer})}}}}}}; }

TEST(SoundBankTest, ShippedRecipesCoverEveryCueAndStayShort) {
    SoundBank bank;
    bank.LoadFile(kAssets + "/sounds.json");
    for (std::string_view cue : emberlane::kCueNames) {
        const auto id = bank.Find(cue);
        // Fatal, so a missing cue never reaches Samples with kNoSound.
        ASSERT_NE(id, ember::audio::kNoSound) << cue;
        // Nothing asks for rendering beforehand, yet the peak below must be above 0.02, so Samples
        // itself has to yield finished audio.
        const auto samples = bank.Samples(id);
        const double seconds = static_cast<double>(samples.size()) / ember::audio::kSampleRate;
        // Short answers to events; only the win and lose phrases may run longer.
        EXPECT_LE(seconds, cue == "win" || cue == "lose" ? 2.0 : 0.4) << cue;
        float peak = 0;
        for (float x : samples) peak = std::max(peak, std::fabs(x));
        EXPECT_GT(peak, 0.02f) << cue << " is silent";
        EXPECT_LT(peak, 0.9f) << cue;
    }
}

TEST(SoundBankTest, BadRecipesNameTheFileAndThePath) {
    // JSON text has no spelling for NaN, so this value can reach the loader only in a document
    // built in memory.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        json doc;
        const char* message;
    } cases[] = {
        {"unknown shape", OneLayer({{"shape", "sawtooth"}, {"freq", 440}, {"length", 0.1}}),
         "sounds.json: /sounds/blip/layers/0/shape: unknown shape \"sawtooth\""},
        {"negative length", OneLayer({{"shape", "sine"}, {"freq", 440}, {"length", -0.1}}),
         "sounds.json: /sounds/blip/layers/0/length: expected a number above 0"},
        {"NaN", OneLayer({{"shape", "sine"}, {"freq", nan}, {"length", 0.1}}),
         "sounds.json: /sounds/blip/layers/0/freq: expected a finite number"},
        {"missing length", OneLayer({{"shape", "sine"}, {"freq", 440}}),
         "sounds.json: /sounds/blip/layers/0/length: missing"},
        {"missing freq", OneLayer({{"shape", "triangle"}, {"length", 0.1}}),
         "sounds.json: /sounds/blip/layers/0/freq: missing"},
        {"unknown key", OneLayer({{"shape", "sine"}, {"freq", 440}, {"length", 0.1}, {"volume", 1}}),
         "sounds.json: /sounds/blip/layers/0/volume: unknown key \"volume\""},
        {"no layers", json{{"sounds", {{"blip", {{"gain", 0.5}}}}}}, "sounds.json: /sounds/blip/layers: missing"},
        {"priority out of range",
         json{{"sounds", {{"blip", {{"priority", 11}, {"layers", json::array({{{"shape", "noise"}, {"length", 0.1}}})}}}}}},
         "sounds.json: /sounds/blip/priority: expected a whole number from 0 to 10"},
    };
    for (const auto& c : cases) {
        SoundBank bank;
        // A valid "blip" goes in first, so the refusal has something to lose: a loader that
        // emptied the bank before validating would fail the Find check at the end of the loop.
        bank.LoadJson(OneLayer({{"shape", "noise"}, {"length", 0.05}}), "sounds.json");
        try {
            bank.LoadJson(c.doc, "sounds.json");
            // Non-fatal, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const ember::SceneError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
        }
        EXPECT_NE(bank.Find("blip"), ember::audio::kNoSound) << c.what << ": the bank was changed";
    }
}

TEST(SoundBankTest, EveryProblemOfAFileIsListed) {
    SoundBank bank;
    try {
        // Sound a has an unknown shape and no freq, but only the shape is expected in the list;
        // sound b's length of 9 is over the limit. ElementsAre demands exactly these two problems,
        // in this order.
        bank.LoadText(R"({"sounds": {"a": {"layers": [{"shape": "sin", "length": 0.1}]},
                                     "b": {"layers": [{"shape": "sine", "freq": 440, "length": 9}]}}})",
                      "sounds.json");
        FAIL() << "accepted";
    } catch (const ember::SceneError& e) {
        EXPECT_THAT(e.Problems(), ::testing::ElementsAre(HasSubstr("/sounds/a/layers/0/shape"),
                                                         HasSubstr("/sounds/b/layers/0/length")));
    }
}

TEST(SoundBankTest, ALayerLastsItsDelayAndLengthAndStartsAtItsDelay) {
    SoundBank bank;
    // Delay plus length gives 0.1 + 0.2 = 0.3 s, and the delay alone covers 0.1 * 48000 = 4800
    // samples, which must be exactly zero.
    bank.LoadJson(OneLayer({{"shape", "sine"}, {"freq", 1000}, {"delay", 0.1}, {"length", 0.2}}), "t");
    const auto samples = bank.Samples(bank.Find("blip"));
    EXPECT_EQ(samples.size(), 14400u); // 0.3 s at 48 kHz
    for (std::size_t i = 0; i < 4800; ++i) ASSERT_EQ(samples[i], 0.0f) << i;
    float peak = 0;
    for (std::size_t i = 4800; i < samples.size(); ++i) peak = std::max(peak, std::fabs(samples[i]));
    // The recipe sets no gain, so the default must leave the sine close to full scale.
    EXPECT_GT(peak, 0.9f);
}

TEST(SoundBankTest, OwnCurvesMatchTheLibrarysClosely) {
    for (double x : {-10.0, -1.5, -0.3, 0.0, 0.25, 1.0, 3.7, 12.0})
        EXPECT_NEAR(ember::audio::Exp2(x), std::exp2(x), std::exp2(x) * 1e-12) << x;
    for (double x : {0.001, 0.5, 1.0, 1.41, 2.0, 440.0, 20000.0})
        EXPECT_NEAR(ember::audio::Log2(x), std::log2(x), 1e-12) << x;
    // The argument counts whole turns, so 0.25 gives 1, and 3.3 checks that turns past the first
    // wrap round.
    for (double t : {0.0, 0.1, 0.25, 0.5, 0.77, 3.3}) EXPECT_NEAR(ember::audio::SinTurns(t), std::sin(t * 2 * M_PI), 1e-6) << t;
}

} // namespace
