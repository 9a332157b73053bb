// A ninth level added the way the README's designer's loop says: copy a shipped level,
// give it a name, add it to the build list. With the transfer scene as shipped (its last
// level left out) the chain plays it; a transfer scene that pins its last level below
// it is reported by `check`, naming the field to raise.
#include "app/core/GameSessionHost.hpp"
#include "app/core/LevelChecker.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "support/Process.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

namespace {

// A copy of the game's assets with scenes/level9.json (level 2 renamed) at the end of
// the build list, and the transfer scene changed by `editTransfer`.
struct NinthLevel {
    fs::path dir = ember::test::TempDir();

    explicit NinthLevel(void (*editTransfer)(nlohmann::json& pick) = nullptr) {
        const fs::path shipped = EMBERLANE_ASSETS;
        fs::copy(shipped, dir, fs::copy_options::recursive);
        auto level = nlohmann::json::parse(ember::test::ReadText(dir / "scenes/level2.json"));
        level["name"] = "Level 9: Copied Fields";
        std::ofstream(dir / "scenes/level9.json") << level.dump(2);
        auto build = nlohmann::json::parse(ember::test::ReadText(dir / "build.json"));
        build["scenes"].push_back("scenes/level9.json");
        std::ofstream(dir / "build.json") << build.dump();
        if (editTransfer) {
            auto transfer = nlohmann::json::parse(ember::test::ReadText(dir / "scenes/transfer.json"));
            for (auto& object : transfer["objects"])
                for (auto& c : object["components"])
                    if (c["type"] == "TransferScene1") editTransfer(c);
            std::ofstream(dir / "scenes/transfer.json") << transfer.dump(2);
        }
    }
    ~NinthLevel() { fs::remove_all(dir); }

    // The build index the transfer scene loads for a player whose stored level is `level`.
    int SceneFor(int level) const {
        ember::RecordingAnalytics analytics;
        ember::RecordingHaptics haptics;
        emberlane::GameSessionHost host;
        emberlane::SessionSetup setup;
        setup.assets = dir.string();
        const auto settings = [level](ember::Log&) {
            return std::make_unique<ember::MemorySettingsStore>(ember::MemorySettingsStore::Map{{"Current level", level}});
        };
        if (!host.Open(std::move(setup), {settings, analytics, haptics})) {
            ADD_FAILURE() << host.Error();
            return -1;
        }
        for (int frame = 0; frame < 200 && host.Engine().ActiveScene().BuildIndex() == 0; ++frame)
            if (!host.Step()) ADD_FAILURE() << host.Error();
        return host.Engine().ActiveScene().BuildIndex();
    }
};

TEST(NewLevelTest, ALevelAddedToTheBuildListIsPlayedByTheShippedTransferScene) {
    const NinthLevel assets;
    EXPECT_THAT(emberlane::CheckScenes(assets.dir.string(), {}), IsEmpty());
    EXPECT_EQ(assets.SceneFor(9), 9);
    EXPECT_EQ(assets.SceneFor(8), 8);
}

TEST(NewLevelTest, CheckNamesTheFieldToRaiseWhenTheTransferScenePinsAnEarlierLastLevel) {
    const NinthLevel assets([](nlohmann::json& pick) { pick["_maxLevel"] = 8; });
    EXPECT_THAT(emberlane::CheckScenes(assets.dir.string(), {}),
                ElementsAre(HasSubstr("scenes/transfer.json: object \"Flow\", TransferScene1, _maxLevel: the chain never "
                                      "plays build index 9 (scenes/level9.json): it plays level scenes 1 to 8; raise "
                                      "_maxLevel to 9 or leave it out")));
    // A scene that sets the field keeps its meaning: level 9 is past the last level.
    EXPECT_NE(assets.SceneFor(9), 9);
}

} // namespace
