// The finishing screen and the skin-unlock progress across levels: the win or lose
// screen over the darkened background, the bar that grows by a win's share once the
// win screen is in, and the values stored when the level is left.
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/Messages.hpp"
#include "game/finish/FinishingScreen.hpp"
#include "game/finish/SkinProgress.hpp"
#include "game/flow/SceneTransition.hpp"
#include "game/ui/ShowNHideMove.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

using namespace emberlane;
using ember::test::TestEngine;

namespace {

// A level reduced to its finishing screen: the flow objects, the background, the win
// screen with the skin progress (two skins, the defaults) and the lose screen.
const char* kScene = R"({"objects": [
  {"name": "Flow", "components": [{"type": "VariablesSaver"},
      {"type": "SceneTransition", "_levelText": "Screen/Level", "_saver": "Flow", "_waitBeforeTransfere": 0.2}]},
  {"name": "Screen", "components": [{"type": "Canvas"},
      {"type": "FinishingScreen", "_background": "Screen/Background", "_winScreen": "Screen/Win",
       "_loseScreen": "Screen/Lose", "_skinProgress": "Screen/Win/Skins"}],
   "children": [
    {"name": "Level", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "Background", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [0, 0, 0, 0]},
        {"type": "ShowNHideOpacity", "_images": ["Screen/Background"], "_maxOpacity": 0.7, "_showDuration": 0.4,
         "isHideOnStart": true}]},
    {"name": "Win", "components": [{"type": "RectTransform"},
        {"type": "ShowNHideMove", "_down": ["Screen/Win/Skins"], "offset": 2000, "_showTime": 0.5, "_moveCurve": "linear"}],
     "children": [
      {"name": "Skins", "components": [{"type": "RectTransform"},
          {"type": "SkinProgress", "_progressView": "Screen/Win/Skins", "_addingCurve": "linear", "_bumper": "Screen/Win/Skins"},
          {"type": "ConeProgress", "_progressSliders": ["Screen/Win/Skins/Skin0", "Screen/Win/Skins/Skin1"],
           "_progressText": "Screen/Win/Skins/Percent"},
          {"type": "Bumper"}],
       "children": [
        {"name": "Skin0", "active": false, "components": [{"type": "RectTransform"}, {"type": "Slider", "maxValue": 100}]},
        {"name": "Skin1", "active": false, "components": [{"type": "RectTransform"}, {"type": "Slider", "maxValue": 100}]},
        {"name": "Percent", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]},
    {"name": "Lose", "components": [{"type": "RectTransform"},
        {"type": "ShowNHideMove", "_down": ["Screen/Lose/Retry"], "offset": 2000, "_showTime": 0.5, "_moveCurve": "linear"}],
     "children": [{"name": "Retry", "components": [{"type": "RectTransform"}]}]}]}
]})";

// Works on an engine owned by the test, so the settings outlive one level: constructing a second
// one on the same engine loads the scene again and continues from what the first stored. Settings
// a test wants in place must be set before construction, because the constructor already runs the
// first frame.
struct Level {
    TestEngine& t;
    std::vector<std::string> labels; // each new text of the percentage label

    explicit Level(TestEngine& engine, const std::string& scene = kScene) : t(engine) {
        t.LoadScene(scene);
        Frames(1);
    }
    // Steps one frame at a time and looks at the label after each, since a single call for n
    // frames would miss the values in between. Repeats in a row are dropped, so ten frames at 33%
    // add at most one entry.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            t.Frames(1);
            const std::string& text = t.Find<ember::Text>("Screen/Win/Skins/Percent").GetText();
            // The empty check has to come first, as back() on an empty vector is undefined.
            if (labels.empty() || labels.back() != text) labels.push_back(text);
        }
    }
    void Publish(GameMessage::Type type, ember::Payload data = {}) {
        t.Get().Bus().Publish(GameMessage(&t.Object("Screen").GetTransform(), type, data));
    }
    // The finish sequence's two messages, then the screen's show and the bar's growth.
    void Finish(bool won) {
        // This message carries the verdict; the later show message has no payload, so the screen
        // has to remember which of the two to bring in.
        Publish(GameMessage::Type::FINISH_GAME_FINISH, ember::Payload::Bool(won));
        Frames(10);
        Publish(GameMessage::Type::FINISH_SCREEN_SHOW);
        Frames(150);
    }
    void Leave() { Publish(GameMessage::Type::END_GAME); }
    std::string Label() { return t.Find<ember::Text>("Screen/Win/Skins/Percent").GetText(); }
    float Bar(int i) { return t.Find<ember::Slider>("Screen/Win/Skins/Skin" + std::to_string(i)).Value(); }
    // Reads the first child because that is the object each screen's ShowNHideMove lists under
    // "_down": Skins for Win, Retry for Lose. A new first child in the scene would break this. The
    // comparison is exact, so the slide has to end on 0 itself, not merely near it.
    bool Shown(const char* screen) { return t.Object(screen).GetTransform().Children().front()->LocalPosition().y == 0; }
};

// Keys that were never written are left out instead of read as 0, so a test can tell "no skin
// unlocked yet" from "skin 0 is current".
std::map<std::string, int32_t> Stored(TestEngine& t) {
    std::map<std::string, int32_t> out;
    for (const char* key : {"Current skin index", "Opening skin index", "Opening skin progress"})
        if (t.settings.Has(key)) out[key] = t.settings.Get(key);
    return out;
}

// All three levels share one engine, so each win builds on the progress stored by the one before:
// 33, 66, then 99, which counts as full and is shown as 100%.
TEST(FinishingScreenTest, ThreeWinsFromAFreshInstallUnlockTheNextSkin) {
    TestEngine t;
    const char* expected[] = {"33%", "66%", "100%"};
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level + 1);
        Level l(t);
        EXPECT_EQ(l.Label(), level == 0 ? "0%" : expected[level - 1]) << "the stored progress at the first frame";
        l.Finish(true);
        EXPECT_TRUE(l.Shown("Screen/Win"));
        EXPECT_FALSE(l.Shown("Screen/Lose"));
        EXPECT_EQ(l.Label(), expected[level]);
        // stof stops at the percent sign, so "66%" gives 66 and the bar is held to the same number
        // as the label.
        EXPECT_EQ(l.Bar(1), std::stof(expected[level]));
        l.Leave();
        // The third win stores a different set of values, checked after the loop.
        if (level < 2) {
            EXPECT_EQ(Stored(t), (std::map<std::string, int32_t>{{"Opening skin index", 1},
                                                                 {"Opening skin progress", 33 * (level + 1)}}));
        }
    }
    // Skin 1 was the one being opened, so it becomes current; the next index would be 2, which
    // wraps to 0 with two skins.
    EXPECT_EQ(Stored(t), (std::map<std::string, int32_t>{
                             {"Current skin index", 1}, {"Opening skin index", 0}, {"Opening skin progress", 0}}));
}

TEST(FinishingScreenTest, TheBarGrowsOnceTheWinScreenIsInAndEndsOnTheWholeValue) {
    struct Case {
        int stored;
        const char* end;
    };
    // A win adds 33: 0 ends at 33 and 40 at 73, while 66 and 65 reach only 99 and 98 and are still
    // brought up to 100.
    const Case cases[] = {{0, "33%"}, {66, "100%"}, {65, "100%"}, {40, "73%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TestEngine t;
        t.settings.Set("Opening skin progress", c.stored);
        Level l(t);
        // Both messages go out with no frame between them, unlike in Finish, so the frames counted
        // below start at the show message.
        l.Publish(GameMessage::Type::FINISH_GAME_FINISH, ember::Payload::Bool(true));
        l.Publish(GameMessage::Type::FINISH_SCREEN_SHOW);
        l.Frames(20); // the win screen slides in for 0.5 s
        EXPECT_EQ(l.Label(), std::to_string(c.stored) + "%") << "nothing grows while the screen slides";
        l.Frames(100);
        EXPECT_EQ(l.Label(), c.end);
        // The growth passes through values in between, rising.
        EXPECT_GT(l.labels.size(), 5u);
        // Compares numbers, because as text "100%" would sort before "33%". stoi throws on a label
        // without leading digits, so an empty label would fail the test too.
        EXPECT_TRUE(std::is_sorted(l.labels.begin(), l.labels.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a) < std::stoi(b);
        }));
    }
}

// The same level with three skins to unlock.
std::string ThreeSkins() {
    std::string scene = kScene;
    // Inserts right after the first match, so each anchor must be long enough to hit the intended
    // place. A missing anchor throws; otherwise an edit to the scene text would quietly leave the
    // tests running with two skins.
    const auto put = [&scene](const std::string& after, const std::string& text) {
        const auto at = scene.find(after);
        if (at == std::string::npos) throw std::logic_error("no " + after + " in the scene");
        scene.insert(at + after.size(), text);
    };
    // The three edits belong together: the count, the slider's path in the list, and the object
    // that path names.
    put(R"("_bumper": "Screen/Win/Skins")", R"(, "_skinsCount": 3)");
    put(R"("Screen/Win/Skins/Skin1")", R"(, "Screen/Win/Skins/Skin2")");
    put(R"({"name": "Skin1", "active": false, "components": [{"type": "RectTransform"}, {"type": "Slider", "maxValue": 100}]},)",
        R"({"name": "Skin2", "active": false, "components": [{"type": "RectTransform"}, {"type": "Slider", "maxValue": 100}]},)");
    return scene;
}

TEST(FinishingScreenTest, AWinMovesToTheNextSkinOnlyWhenTheBarIsFullAndWrapsAfterTheLast) {
    struct Case {
        const char* what;
        int index, progress;                        // stored before the win
        std::map<std::string, int32_t> stored;      // after leaving the won level
    };
    // With three skins, 33 + 33 = 66 leaves the index alone and writes no current skin. 66 + 33 =
    // 99 counts as full: index 1 becomes current and 2 opens next, while from index 2 the next
    // would be 3, which wraps to 0.
    const Case cases[] = {
        {"a bar two thirds full fills", 1, 33,
         {{"Opening skin index", 1}, {"Opening skin progress", 66}}},
        {"a full bar unlocks its skin and opens the next", 1, 66,
         {{"Current skin index", 1}, {"Opening skin index", 2}, {"Opening skin progress", 0}}},
        {"the last skin's bar starts over from the first", 2, 66,
         {{"Current skin index", 2}, {"Opening skin index", 0}, {"Opening skin progress", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine t;
        t.settings.Set("Opening skin index", c.index);
        t.settings.Set("Opening skin progress", c.progress);
        Level l(t, ThreeSkins());
        l.Finish(true);
        l.Leave();
        EXPECT_EQ(Stored(t), c.stored);
    }
}

// Only the progress is set beforehand, yet the opening index is expected as well: leaving writes
// the default index 1 along with the untouched 33.
TEST(FinishingScreenTest, ALossShowsTheLoseScreenAndStoresTheValuesUnchanged) {
    TestEngine t;
    t.settings.Set("Opening skin progress", 33);
    Level l(t);
    l.Finish(false);
    EXPECT_TRUE(l.Shown("Screen/Lose"));
    EXPECT_FALSE(l.Shown("Screen/Win"));
    EXPECT_EQ(l.Label(), "33%");
    l.Leave();
    EXPECT_EQ(Stored(t), (std::map<std::string, int32_t>{{"Opening skin index", 1}, {"Opening skin progress", 33}}));
}

TEST(FinishingScreenTest, LeavingAWonLevelByRetryStillStoresTheProgressWon) {
    TestEngine t;
    Level l(t);
    l.Finish(true);
    // Takes the place of the END_GAME message. No frame is run before the check, so the values
    // must be stored within the Restart call itself, not after the transfer's 0.2 wait.
    t.Find<SceneTransition>("Flow").Restart();
    EXPECT_EQ(Stored(t), (std::map<std::string, int32_t>{{"Opening skin index", 1}, {"Opening skin progress", 33}}));
}

} // namespace
