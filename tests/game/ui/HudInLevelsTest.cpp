// The HUD in the shipped levels: every level scene carries it (the panels, the coin pool
// and its destination, the rage visuals) and lays coins and sparks along its lanes; a
// scripted run of level 1 through the runner picks coins up, and the trace shows the
// money rising by one at each landing, never before; after a win the counter pays it
// out, one coin per departure, spread over about 1.5 s.
#include "engine/scene/BuildList.hpp"
#include "game/fire/RageBackground.hpp"
#include "game/fire/SpeedLineFx.hpp"
#include "game/track/Coins.hpp"
#include "game/track/Spark.hpp"
#include "game/ui/FlyBuffer.hpp"
#include "game/ui/FlyNBumpController.hpp"
#include "game/ui/UIManager.hpp"
#include "support/Process.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace emberlane;

namespace {

const std::string kAssets = EMBERLANE_ASSETS;

TEST(HudInLevelsTest, EveryLevelCarriesTheHudAndPickupsAlongItsLanes) {
    const ember::BuildList list = ember::BuildList::Load(kAssets + "/build.json");
    std::vector<std::string> scenes{kAssets + "/scenes/test_level.json"};
    for (int i = 1; list.Has(i); ++i) scenes.push_back(list.PathOf(i));
    ASSERT_GE(scenes.size(), 4u);
    std::size_t sparks = 0;
    for (const std::string& scene : scenes) {
        ember::test::TestEngine t;
        t.Get().SetBuildList(list); // prefabs from the game's assets
        ASSERT_TRUE(t.Get().LoadSceneFile(scene)) << scene << ": " << t.Get().LastLoadError().value_or("");
        t.Frames(1);
        UIManager* ui = UIManager::Instance();
        ASSERT_NE(ui, nullptr) << scene;
        const FlyBuffer* pool = ui->FlyingCoins() ? ui->FlyingCoins()->Buffer() : nullptr;
        ASSERT_NE(pool, nullptr) << scene;
        EXPECT_GE(pool->PoolSize(), 8u) << scene;
        EXPECT_NE(pool->Destination(), nullptr) << scene;
        EXPECT_EQ(t.Scene().FindAllOfType<RageBackground>().size(), 1u) << scene;
        EXPECT_EQ(t.Scene().FindAllOfType<SpeedLineFx>().size(), 1u) << scene;
        EXPECT_GE(t.Scene().FindAllOfType<Coins>().size(), 4u) << scene;
        // The test level's scripted runs keep their pace: no sparks there.
        const std::size_t here = t.Scene().FindAllOfType<Spark>().size();
        if (scene.find("test_level") != std::string::npos) {
            EXPECT_EQ(here, 0u);
        }
        sparks += here;
    }
    EXPECT_GE(sparks, 4u);
}

TEST(HudInLevelsTest, AScriptedRunOfLevelOnePicksCoinsUpAndTheMoneyRisesOneLandingAtATime) {
    const auto trace = ember::test::TempDir() / "level1.jsonl";
    const auto r = ember::test::RunProcess(
        EMBERLANE_BIN, {"sim", "--assets", kAssets, "--scene", kAssets + "/scenes/level1.json", "--input",
                        std::string(EMBERLANE_TEST_DATA) + "/hud/level1_coins.txt", "--seconds", "12", "--seed", "1",
                        "--memory-settings", "--trace", trace.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(trace);
    int launches = 0, landings = 0, money = 0;
    long lastLanding = -1;
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        const std::string kind = j["kind"];
        if (kind == "coin") {
            EXPECT_EQ(j["money"], "add") << line;
            if (j["phase"] == "launch") ++launches;
            else {
                ++landings;
                lastLanding = j["frame"];
            }
        } else if (kind == "money") {
            // One more than before, in the frame of a landing.
            EXPECT_EQ(j["value"], money + 1) << line;
            EXPECT_EQ(j["frame"], lastLanding) << line;
            money = j["value"];
        }
    }
    EXPECT_GE(money, 3);
    EXPECT_EQ(money, landings);
    EXPECT_LE(landings, launches);
    EXPECT_GE(landings, launches - 2); // at most the last coins are still on their way
}

TEST(HudInLevelsTest, AWonLevelOnePaysItsMoneyOutOneCoinPerDeparture) {
    // The autopilot wins level 1; the runner replays its script on past the finishing screen.
    const auto dir = ember::test::TempDir();
    const auto script = dir / "won.txt";
    const auto played = ember::test::RunProcess(
        EMBERLANE_BIN, {"autoplay", "--level", "1", "--seed", "1", "--script", script.string()});
    ASSERT_EQ(played.status, 0) << played.out << played.err;
    const auto trace = dir / "won.jsonl";
    const auto r = ember::test::RunProcess(EMBERLANE_BIN, {"sim", "--start", "1", "--seed", "1", "--seconds", "55",
                                                           "--memory-settings", "--input", script.string(), "--trace",
                                                           trace.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(trace);
    double shown = -1;
    int before = -1, money = -1;
    std::vector<double> departures;
    long launchFrame = -1;
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j["kind"] == "message" && j["type"] == "FINISH_SCREEN_SHOW") {
            shown = j["time"];
            before = money;
        } else if (j["kind"] == "coin" && j["phase"] == "launch" && j["money"] == "remove") {
            launchFrame = j["frame"];
        } else if (j["kind"] == "money") {
            const int value = j["value"];
            if (shown >= 0) {
                // Down by one per departing coin, in the frame it leaves.
                EXPECT_EQ(value, money - 1) << line;
                EXPECT_EQ(j["frame"], launchFrame) << line;
                departures.push_back(j["time"].get<double>() - shown);
            }
            money = value;
        }
    }
    ASSERT_GT(before, 2) << "level 1 is won with coins";
    EXPECT_EQ(money, 0);
    ASSERT_EQ(static_cast<int>(departures.size()), before);
    EXPECT_NEAR(departures.front(), 0.5, 0.021);
    // 1.5 s over the count between the first and the last, each wait ending on the
    // first 0.02 s frame that reaches it.
    const double step = std::ceil(1.5 / before / 0.02 - 1e-6) * 0.02;
    for (std::size_t i = 1; i < departures.size(); ++i) EXPECT_NEAR(departures[i] - departures[i - 1], step, 1e-3) << i;
}

} // namespace
