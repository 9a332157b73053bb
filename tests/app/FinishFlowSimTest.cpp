// The whole loop on the shipped levels through the runner, as a player plays it: the
// autopilot's run of level 1 to the finish, its mini-game taps, then NEXT on the win
// screen, or a run that loses and RETRY on the lose screen. The trace tells the story in
// order, and the same script gives the same trace byte for byte.
#include "support/Process.hpp"
#include "support/StoryLines.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ember::test::ReadText;
using ember::test::ExpectInOrder;
using ember::test::Join;
using ember::test::Matching;

const std::string kBin = EMBERLANE_BIN;
const std::string kAssets = EMBERLANE_ASSETS;
// The finishing screen's buttons, in viewport units (y up): NEXT sits 360 px below the
// middle of a 1920 px screen, RETRY 180 px below it.
constexpr const char* kNext = "0.5 0.3125";
constexpr const char* kRetry = "0.5 0.40625";

std::vector<nlohmann::json> Records(const std::string& trace) {
    std::vector<nlohmann::json> out;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

double FirstTime(const std::vector<nlohmann::json>& records, const std::string& type) {
    for (const auto& r : records)
        if (r["kind"] == "message" && r["type"] == type) return r["time"].get<double>();
    return -1;
}

// The records the end of a level is told by, one short line each.
std::vector<std::string> Story(const std::vector<nlohmann::json>& records) {
    std::vector<std::string> out;
    for (const auto& j : records) {
        const std::string kind = j["kind"];
        if (kind == "scene") out.push_back("scene " + std::to_string(j["index"].get<int>()));
        else if (kind == "settings" && j.contains("key"))
            out.push_back("settings " + j["key"].get<std::string>() + "=" + std::to_string(j["value"].get<int>()));
        else if (kind == "analytics" && j["event"] != "initialize")
            out.push_back("analytics " + j["status"].get<std::string>() + " " + j["name1"].get<std::string>());
        else if (kind == "message" && j["class"] == "GameMessage" && j["type"] != "SKIN_CHOSEN")
            out.push_back("message " + j["type"].get<std::string>() +
                          (j["type"] == "FINISH_GAME_FINISH" ? (j["data"].get<bool>() ? " won" : " lost") : ""));
        else if (kind == "watch" && j.contains("text")) out.push_back("label " + j["text"].get<std::string>());
        else if (kind == "camera") out.push_back("camera " + j["rig"].get<std::string>());
    }
    return out;
}

struct Loop {
    fs::path dir = ember::test::TempDir();
    ~Loop() { fs::remove_all(dir); }

    // Level 1 from a fresh install, with a script, through the binary.
    std::string Run(const fs::path& script, double seconds, const std::string& name) {
        const fs::path trace = dir / (name + ".jsonl");
        const fs::path data = dir / (name + "-data");
        const auto r = ember::test::RunProcess(
            kBin, {"sim", "--assets", kAssets, "--start", "1", "--seed", "1", "--seconds", std::to_string(seconds),
                   "--data", data.string(), "--input", script.string(), "--trace", trace.string(), "--watch",
                   "HUD/LevelScreen/Level:text"});
        EXPECT_EQ(r.status, 0) << r.err;
        return ReadText(trace);
    }
    fs::path Script(const std::string& name, const std::string& text) {
        const fs::path p = dir / (name + ".txt");
        std::ofstream(p) << text;
        return p;
    }
};

TEST(FinishFlowSimTest, AWonLevelOneGoesOnThroughTheTransferSceneToLevelTwo) {
    Loop loop;
    // The autopilot's play of level 1: the run, the finish and its mini-game taps.
    const fs::path played = loop.dir / "played.txt";
    const fs::path playedTrace = loop.dir / "played.jsonl";
    const auto r = ember::test::RunProcess(kBin, {"autoplay", "--level", "1", "--seed", "1", "--script",
                                                  played.string(), "--trace", playedTrace.string()});
    ASSERT_EQ(r.status, 0) << "the autopilot wins level 1\n" << r.out << r.err;
    const double shown = FirstTime(Records(ReadText(playedTrace)), "FINISH_GAME_FINISH") + 4.5;
    // NEXT once the win screen is in (it slides for 0.6 s).
    const fs::path script =
        loop.Script("win", ReadText(played) + std::to_string(shown + 1.2) + " tap " + kNext + "\n");
    const double seconds = shown + 4;

    const std::string trace = loop.Run(script, seconds, "first");
    const auto story = Story(Records(trace));
    ExpectInOrder(story, {"scene 1", "camera Cameras/Player Rig", "label LEVEL 1", "message START_GAME",
                          "analytics Start Level_1", "message FINISH_GAME_START", "camera Finish/Finish Rig",
                          "message FINISH_GAME_FINISH won", "analytics Complete Level_1", "camera Finish/Post Rig",
                          "message FINISH_SCREEN_SHOW", "settings Current level=2", "settings Previous level=1",
                          "message END_GAME", "settings Opening skin index=1", "settings Opening skin progress=33",
                          "scene 0", "scene 2", "label LEVEL 2"});
    EXPECT_THAT(Matching(story, "scene"), ::testing::ElementsAre("scene 1", "scene 0", "scene 2"));
    EXPECT_THAT(Matching(story, "message FINISH_GAME_FINISH"), ::testing::ElementsAre("message FINISH_GAME_FINISH won"));
    EXPECT_EQ(trace, loop.Run(script, seconds, "second")) << "the same script gives the same trace";

    // The game started again on the same data folder goes straight to level 2.
    const fs::path again = loop.dir / "again.jsonl";
    const auto restarted = ember::test::RunProcess(
        kBin, {"sim", "--assets", kAssets, "--seconds", "1", "--data", (loop.dir / "first-data").string(), "--trace",
               again.string(), "--watch", "HUD/LevelScreen/Level:text"});
    ASSERT_EQ(restarted.status, 0) << restarted.err;
    const auto next = Story(Records(ReadText(again)));
    ExpectInOrder(next, {"scene 0", "scene 2", "label LEVEL 2"});
}

TEST(FinishFlowSimTest, ALostLevelOneIsPlayedAgainAfterRetry) {
    Loop loop;
    // Started, never steered: the fire goes out on the way (or the mini-game is lost).
    const std::string start = "0.6 tap 0.5 0.5\n"; // the start control, mid-screen
    const auto lost = Records(loop.Run(loop.Script("start", start), 60, "lost"));
    const double shown = FirstTime(lost, "FINISH_SCREEN_SHOW");
    ASSERT_GT(shown, 0) << "the finishing screen was asked for";
    const fs::path script = loop.Script("retry", start + std::to_string(shown + 1.2) + " tap " + kRetry + "\n");
    const double seconds = shown + 4;

    const std::string trace = loop.Run(script, seconds, "first");
    const auto story = Story(Records(trace));
    ExpectInOrder(story, {"scene 1", "message START_GAME", "analytics Start Level_1", "message FINISH_GAME_FINISH lost",
                          "analytics Fail Level_1", "message FINISH_SCREEN_SHOW", "message END_GAME",
                          "settings Opening skin index=1", "settings Opening skin progress=0", "scene 1",
                          "label LEVEL 1"});
    EXPECT_THAT(Matching(story, "scene"), ::testing::ElementsAre("scene 1", "scene 1"));
    EXPECT_THAT(Matching(story, "settings Current level"), ::testing::IsEmpty()) << "a retry moves nowhere";
    EXPECT_THAT(Matching(story, "camera Finish/Post Rig"), ::testing::IsEmpty()) << "no post-finish view after a loss";
    EXPECT_EQ(trace, loop.Run(script, seconds, "second")) << "the same script gives the same trace";
}

} // namespace
