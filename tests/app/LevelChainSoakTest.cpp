// A thousand level transitions in one process, as a long play session makes them:
// the player taps Next (and now and then Restart) on the flow chain fixture's levels,
// each load goes through the fader and, for Next, the transfer scene. After a warm-up
// the heap holds no more than it did: no scene, subscription, routine or log line
// left behind per level. Counted in blocks and bytes, never timed.
#include "app/core/GameSessionHost.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "game/flow/SceneTransition.hpp"
#include "game/flow/StartButton.hpp"

#include "support/AllocationCounter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

class QuietAnalytics final : public ember::Analytics {
protected:
    void Send(const ember::AnalyticsEvent&) override {}
};
class QuietHaptics final : public ember::Haptics {
protected:
    void Vibrate(ember::HapticPattern) override {}
};

struct Chain {
    QuietAnalytics analytics;
    QuietHaptics haptics;
    emberlane::GameSessionHost host;
    int levelLoads = 0;
    int lastLevel = -1;

    Chain() {
        emberlane::SessionSetup setup;
        setup.assets = std::string(EMBERLANE_TEST_DATA) + "/flow_chain";
        const auto settings = [](ember::Log&) { return std::make_unique<ember::MemorySettingsStore>(); };
        if (!host.Open(std::move(setup), {settings, analytics, haptics})) ADD_FAILURE() << host.Error();
        host.Engine().SetSceneLoadObserver([this](const ember::Scene& s) {
            if (s.BuildIndex() >= 1) ++levelLoads;
        });
    }

    // Steps until a level scene has loaded since the call; false after far too long.
    bool UntilALevelLoads() {
        const int before = levelLoads;
        for (int i = 0; i < 2000 && levelLoads == before; ++i)
            if (!host.Step()) return false;
        return levelLoads > before;
    }

    // One transition: the level settles, the player taps a button, the next level loads.
    bool Transition(bool restart) {
        for (int i = 0; i < 3; ++i) host.Step();
        // The fixture's Next button sits at (0.75, 0.15) of the screen, Restart at (0.25, 0.15).
        host.Pointer().Press(restart ? 0.25f : 0.75f, 0.15f);
        host.Step();
        host.Pointer().Release();
        return UntilALevelLoads();
    }
};

TEST(LevelChainSoakTest, AThousandTransitionsLeaveTheHeapAsItWasAfterTheWarmUp) {
    Chain chain;
    ASSERT_TRUE(chain.UntilALevelLoads()) << chain.host.Error();
    constexpr int kWarmUp = 50, kTotal = 1000;
    std::size_t blocks = 0, bytes = 0;
    std::size_t mostBlocks = 0, mostBytes = 0;
    for (int n = 1; n <= kTotal; ++n) {
        ASSERT_TRUE(chain.Transition(n % 4 == 0)) << "transition " << n << ": " << chain.host.Error();
        if (n == kWarmUp) {
            blocks = ember::test::LiveAllocations();
            bytes = ember::test::LiveBytes();
        } else if (n > kWarmUp) {
            mostBlocks = std::max(mostBlocks, ember::test::LiveAllocations());
            mostBytes = std::max(mostBytes, ember::test::LiveBytes());
        }
    }
    EXPECT_EQ(chain.levelLoads, kTotal + 1);
    EXPECT_EQ(chain.host.Settings().Get("Current level"), 1 + kTotal - kTotal / 4) << "every Next moved one level on";
    // The level number grows with every Next; its texts stay short strings.
    EXPECT_LE(ember::test::LiveAllocations(), blocks) << "blocks still held after " << kTotal << " transitions";
    EXPECT_LE(ember::test::LiveBytes(), bytes + 256) << "bytes still held after " << kTotal << " transitions";
    // No transition along the way holds much more than a level needs.
    EXPECT_LE(mostBlocks, blocks + blocks / 4);
    std::printf("live after warm-up: %zu blocks, %zu bytes; after %d: %zu blocks, %zu bytes; most %zu blocks, %zu bytes\n",
                blocks, bytes, kTotal, ember::test::LiveAllocations(), ember::test::LiveBytes(), mostBlocks, mostBytes);
}

// A shipped level, retried again and again a moment after its run has started (the
// finishing screen's Retry calls the same operation): its HUD, finish, tutorial and
// scenery are built and torn down each time, and the heap ends as it was after the
// first retries. Fewer rounds than the chain above: a full level costs far more.
TEST(LevelChainSoakTest, AShippedLevelRetriedAgainAndAgainKeepsNoMemory) {
    QuietAnalytics analytics;
    QuietHaptics haptics;
    emberlane::GameSessionHost host;
    emberlane::SessionSetup setup;
    setup.assets = EMBERLANE_ASSETS;
    setup.startIndex = 1;
    const auto settings = [](ember::Log&) { return std::make_unique<ember::MemorySettingsStore>(); };
    ASSERT_TRUE(host.Open(std::move(setup), {settings, analytics, haptics})) << host.Error();
    int loads = 0;
    host.Engine().SetSceneLoadObserver([&](const ember::Scene&) { ++loads; });
    // The number of blocks a retry leaves is exact, but their sizes move by up to about a
    // kilobyte from one retry to the next (and with the folder the tests run in), so one
    // sample is no baseline for bytes: the least the last retries hold must stay within
    // the most the warm-up held. Memory that piles up raises that least as well.
    constexpr int kWarmUp = 5, kTotal = 30, kLast = 10;
    std::size_t blocks = 0, bytes = 0, leastLate = SIZE_MAX;
    for (int n = 1; n <= kTotal; ++n) {
        for (int i = 0; i < 5; ++i) host.Step();
        if (auto* start = host.Engine().ActiveScene().FindFirstActive<emberlane::StartButton>()) start->StartGame();
        for (int i = 0; i < 25; ++i) host.Step();
        auto* flow = emberlane::SceneTransition::Instance();
        ASSERT_NE(flow, nullptr);
        flow->Restart();
        const int before = loads;
        for (int i = 0; i < 500 && loads == before; ++i) ASSERT_TRUE(host.Step()) << host.Error();
        ASSERT_EQ(loads, before + 1) << "retry " << n;
        ASSERT_EQ(host.Engine().ActiveScene().BuildIndex(), 1);
        if (n == kWarmUp) blocks = ember::test::LiveAllocations();
        if (n <= kWarmUp) bytes = std::max(bytes, ember::test::LiveBytes());
        if (n > kTotal - kLast) leastLate = std::min(leastLate, ember::test::LiveBytes());
    }
    EXPECT_LE(ember::test::LiveAllocations(), blocks) << "blocks still held after " << kTotal << " retries";
    EXPECT_LE(leastLate, bytes + 256) << "bytes still held after " << kTotal << " retries";
    std::printf("level 1 live after %d retries: %zu blocks, at most %zu bytes; after %d: %zu blocks, the last %d at "
                "least %zu bytes\n",
                kWarmUp, blocks, bytes, kTotal, ember::test::LiveAllocations(), kLast, leastLate);
}

} // namespace
