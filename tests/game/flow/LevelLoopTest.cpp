// The chain of scenes by build index, in process: the transfer scene picks the level
// scene, the label shows the level number, and moving on or restarting announces
// END_GAME, waits and loads. The fixture chain has a transfer scene and three levels.
#include "engine/scene/BuildList.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/Messages.hpp"
#include "game/flow/SceneTransition.hpp"
#include "game/flow/TransferScene1.hpp"
#include "game/flow/VariablesSaver.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace emberlane;
using ember::test::TestEngine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::string kChain = std::string(EMBERLANE_TEST_DATA) + "/flow_chain";

// Collects what a transition does to the outside: settings written, scenes loaded by build index,
// and END_GAME messages. The member listening comes last, so it is destroyed before the counters
// and the engine.
struct Chain {
    TestEngine t;
    std::vector<std::pair<std::string, int32_t>> writes;
    std::vector<int> loads;
    int endGames = 0;
    ember::SubscriptionBag listening;

    explicit Chain(uint64_t seed = 1, std::map<std::string, int32_t> stored = {}) : t(seed, kChain) {
        // Stored values go in before the write observer is set, so writes holds only what is
        // stored afterwards by the game itself.
        for (const auto& [k, v] : stored) t.settings.Set(k, v);
        t.settings.SetWriteObserver([this](std::string_view k, int32_t v) { writes.emplace_back(k, v); });
        t.Get().SetBuildList(ember::BuildList::Load(kChain + "/build.json"));
        t.Get().SetSceneLoadObserver([this](const ember::Scene& s) { loads.push_back(s.BuildIndex()); });
        t.Get().Bus().Receive<GameMessage>()
            .Where([](const GameMessage& m) { return m.type == GameMessage::Type::END_GAME; })
            .Subscribe([this](const GameMessage&) { ++endGames; })
            .AddTo(listening);
    }
    int Index() { return t.Scene().BuildIndex(); }
    std::string Label() { return t.Find<ember::Text>("HUD/Level").GetText(); }
    // From a cold start at the transfer scene until a level scene is up.
    void Boot() {
        // A failed assertion here leaves only Boot, not the test that called it. The half second
        // outlasts the transfer scene's wait, which ends between 0.26 and 0.36 seconds.
        ASSERT_TRUE(t.Get().LoadSceneNow(0));
        t.Run(0.5f);
        ASSERT_GE(Index(), 1);
    }
};

TEST(LevelLoopTest, AFreshInstallPlaysSceneOneLabelledLevelOne) {
    Chain c;
    c.Boot();
    EXPECT_THAT(c.loads, ElementsAre(0, 1));
    EXPECT_EQ(c.Label(), "LEVEL 1");
    std::vector<std::string> flow;
    for (const auto& l : c.t.log.Lines())
        if (l.text.find("Current level from") == 0 || l.text.find("transfer") != std::string::npos ||
            l.text.find("Next level") == 0)
            flow.push_back(l.text);
    // The SceneTransition line appears twice because it is logged once in the transfer scene and
    // again in scene 1.
    EXPECT_THAT(flow, ElementsAre("Current level from SceneTransition: 1", "Starting transfer scene...",
                                  "Next level will be 1", "Current level from SceneTransition: 1"));
    EXPECT_THAT(c.writes, IsEmpty());
}

TEST(LevelLoopTest, TheTransferSceneWaitsBeforeItLoads) {
    Chain c;
    ASSERT_TRUE(c.t.Get().LoadSceneNow(0));
    c.t.Run(0.26f);
    EXPECT_EQ(c.Index(), 0);
    c.t.Run(0.1f);
    EXPECT_EQ(c.Index(), 1);
}

TEST(LevelLoopTest, LevelsUpToTheLastScenePlayTheirOwnSceneAndLaterOnesARepeat) {
    struct Case {
        int32_t level, previous;
        std::vector<int> allowed;
    };
    // The chain has scenes 1 to 3. Levels 1 to 3 play the scene of the same number; beyond that
    // the previous scene is taken out of the draw, so level 7 after scene 1 may be 2 or 3, while
    // the label still shows 7.
    const Case cases[] = {
        {1, -1, {1}}, {2, 1, {2}}, {3, 2, {3}}, {4, 3, {1, 2}}, {7, 1, {2, 3}}, {12, 2, {1, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("level " + std::to_string(k.level));
        Chain c(static_cast<uint64_t>(k.level), {{"Current level", k.level}, {"Previous level", k.previous}});
        c.Boot();
        EXPECT_THAT(k.allowed, ::testing::Contains(c.Index()));
        EXPECT_EQ(c.Label(), "LEVEL " + std::to_string(k.level));
        EXPECT_THAT(c.writes, IsEmpty()) << "choosing a scene stores nothing";
    }
}

TEST(LevelLoopTest, TheRepeatDrawIsUniformOverTheOtherScenes) {
    std::map<int, int> counts;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        Chain c(seed, {{"Current level", 9}, {"Previous level", 2}});
        c.Boot();
        ++counts[c.Index()];
    }
    // Scene 2 is excluded as the one just left, and the other two must share all 300 draws; the
    // bound of 110 lies more than four deviations below the mean.
    EXPECT_EQ(counts.count(2), 0u);
    EXPECT_EQ(counts[1] + counts[3], 300);
    EXPECT_GT(counts[1], 110); // binomial(300, 1/2): mean 150, sd 8.7
    EXPECT_GT(counts[3], 110);
}

TEST(LevelLoopTest, MovingOnFromTheLastSceneStoresBothValuesAtOnceThenLoadsAnotherScene) {
    Chain c(5, {{"Current level", 3}, {"Previous level", 2}});
    c.Boot();
    ASSERT_EQ(c.Index(), 3);
    c.loads.clear();
    SceneTransition::Instance()->TransferToNextlevel();
    // Both values are written and flushed inside the call, before any frame runs: the level goes
    // up by one, and the previous level is the scene being left.
    EXPECT_THAT(c.writes, ElementsAre(std::pair<std::string, int32_t>{"Current level", 4},
                                      std::pair<std::string, int32_t>{"Previous level", 3}));
    EXPECT_GE(c.t.settings.FlushCount(), 1);
    EXPECT_EQ(c.endGames, 1);
    EXPECT_EQ(SceneTransition::Instance()->GetCurrentLevel(), 3) << "the new number is for the next scene";
    c.t.Run(0.9f);
    EXPECT_EQ(c.Index(), 3) << "the wait comes before the load";
    c.t.Run(0.8f);
    ASSERT_EQ(c.loads.size(), 2u);
    // The way to another level leads through the transfer scene at index 0, which then draws from
    // 1 and 2 because 3 was just stored as previous.
    EXPECT_EQ(c.loads[0], 0);
    EXPECT_NE(c.loads[1], 3);
    EXPECT_EQ(c.Label(), "LEVEL 4");
    EXPECT_EQ(c.endGames, 1);
}

TEST(LevelLoopTest, MovingOnFromAMiddleSceneGoesToTheNextScene) {
    Chain c(1, {{"Current level", 2}, {"Previous level", 1}});
    c.Boot();
    SceneTransition::Instance()->TransferToNextlevel();
    // Level 3 is still within the chain, so no draw is made. The 1.6 seconds cover both the wait
    // before the load and the wait in the transfer scene.
    c.t.Run(1.6f);
    EXPECT_EQ(c.Index(), 3);
    EXPECT_EQ(c.Label(), "LEVEL 3");
    EXPECT_EQ(c.t.settings.Get("Previous level"), 2);
}

TEST(LevelLoopTest, PastTheLastSceneTheSceneJustLeftIsNeverDrawn) {
    // Level 7 played in scene 3: moving on stores previous level 3, whatever the seed.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Chain c(seed, {{"Current level", 7}, {"Previous level", 3}});
        c.Boot();
        // Booting level 7 with previous level 3 draws scene 1 or 2 depending on the seed, so the
        // scene to exclude next is read here rather than assumed.
        const int played = c.Index();
        SceneTransition::Instance()->TransferToNextlevel();
        EXPECT_EQ(c.t.settings.Get("Previous level"), played);
        c.t.Run(1.6f);
        EXPECT_NE(c.Index(), played) << "seed " << seed;
        EXPECT_EQ(c.Label(), "LEVEL 8");
    }
}

TEST(LevelLoopTest, RestartReloadsTheSameSceneAndStoresNothing) {
    Chain c(1, {{"Current level", 2}, {"Previous level", 1}});
    c.Boot();
    c.writes.clear();
    c.loads.clear();
    SceneTransition::Instance()->Restart();
    EXPECT_EQ(c.endGames, 1);
    c.t.Run(1.1f);
    // Only scene 2 is loaded: a restart skips the transfer scene, so no new scene is chosen.
    EXPECT_THAT(c.loads, ElementsAre(2));
    EXPECT_EQ(c.Label(), "LEVEL 2");
    EXPECT_THAT(c.writes, IsEmpty());
    EXPECT_EQ(c.t.settings.Get("Current level"), 2);
    EXPECT_EQ(c.t.settings.Get("Previous level"), 1);
}

TEST(LevelLoopTest, MovingOnTwiceBeforeTheLoadStoresTheSameValuesTwice) {
    Chain c(1, {{"Current level", 1}});
    c.Boot();
    SceneTransition::Instance()->TransferToNextlevel();
    c.t.Frames(3);
    SceneTransition::Instance()->TransferToNextlevel();
    using W = std::pair<std::string, int32_t>;
    // The next number is worked out from the level this scene started with, which stays 1 until
    // the load, so a second call writes 2 again instead of 3.
    EXPECT_THAT(c.writes, ElementsAre(W{"Current level", 2}, W{"Previous level", 1}, W{"Current level", 2},
                                      W{"Previous level", 1}));
    c.t.Run(1.6f);
    EXPECT_EQ(c.Label(), "LEVEL 2");
}

TEST(LevelLoopTest, LoadCurrentLevelAndLoadChosenLevelLoadAtTheEndOfTheFrameWithoutAMessage) {
    Chain c(1, {{"Current level", 2}});
    c.Boot();
    c.loads.clear();
    SceneTransition::Instance()->LoadCurrentLevel();
    // One frame is enough, as neither call goes through the wait or publishes END_GAME; each loads
    // its scene directly, without the transfer scene.
    c.t.Frames(1);
    SceneTransition::Instance()->LoadChosenLevel(3);
    c.t.Frames(1);
    EXPECT_THAT(c.loads, ElementsAre(2, 3));
    EXPECT_EQ(c.endGames, 0);
}

TEST(LevelLoopTest, TheWaitIsTheScenesSetting) {
    Chain c;
    c.Boot();
    auto& transition = *SceneTransition::Instance();
    struct Set : ember::FieldVisitor {
        void Visit(std::string_view name, ember::FieldRef f) override {
            // The name is checked first, since std::get throws when the field holds another type
            // than a float pointer.
            if (name == "_waitBeforeTransfere") *std::get<float*>(f) = 0.2f;
        }
    } set;
    transition.VisitFields(set);
    transition.Restart();
    c.t.Run(0.25f);
    // Boot made two loads, 0 and 1, and the restart adds the third. It arrives within 0.25 seconds
    // only if the wait of 0.2 set above is the one the restart uses.
    EXPECT_EQ(c.loads.size(), 3u);
}

// The choice in isolation, for ranges the chain cannot show.
struct Range {
    // Both ends of the range count, so 2..3 may give 2 or 3. The previous scene is left out of the
    // draw only while another one remains.
    int32_t min, max, level, previous;
    std::vector<int32_t> allowed;
};

TEST(LevelLoopTest, ARangeThatHoldsOnlyTheSceneJustLeftPlaysItAgainInsteadOfHanging) {
    const Range cases[] = {
        {5, 5, 9, 5, {5}},     // the only scene was just left: repeat it
        {5, 5, 9, 2, {5}},     // the only scene, not the one left
        {2, 3, 9, 3, {2}},     // two scenes: always the other one
        {4, 2, 9, 4, {4}},     // a range set the wrong way round gives its lower end
        {1, 5, 3, 3, {3}},     // within the level scenes no draw happens at all
        {1, 5, 0, 2, {1}},     // a stored level below 1 plays level 1, never the transfer scene
        {1, 5, -7, 2, {1}},
    };
    for (const Range& r : cases) {
        SCOPED_TRACE(std::to_string(r.min) + ".." + std::to_string(r.max) + " after " + std::to_string(r.previous));
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            TestEngine t(seed);
            t.LoadScene(R"({ "name": "Pick", "objects": [ { "name": "Pick", "components": [
                { "type": "TransferScene1", "_minLevel": )" + std::to_string(r.min) + R"(, "_maxLevel": )" +
                        std::to_string(r.max) + R"( } ] } ] })");
            // The choice is asked for directly and no frame is run, so stored settings and the
            // wait play no part; each of the twenty seeds must give an allowed index.
            EXPECT_THAT(r.allowed, ::testing::Contains(t.Find<TransferScene1>("Pick").ChooseBuildIndex(r.level, r.previous)));
        }
    }
}

} // namespace
