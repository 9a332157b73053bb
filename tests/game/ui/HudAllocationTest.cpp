// Steady frames of the HUD with coins in flight allocate nothing once warmed up: picking
// up, launching, growing, flying, shrinking, landing, bumping and counting, with the UI
// drawn each frame.
#include "HudFixture.hpp"
#include "render/HudFont.hpp"
#include "render/UiGather.hpp"
#include "support/AllocationCounter.hpp"

#include <gmock/gmock.h>

using namespace emberlane;
using namespace emberlane::test;

namespace {

TEST(HudAllocationTest, FramesWithCoinsInFlightAllocateNothing) {
    Hud h(HudOptions(16, 0), 0.02f);
    std::string error;
    const auto font = render::LoadHudFont(EMBERLANE_ASSETS, EMBERLANE_ASSETS, &error);
    ASSERT_TRUE(font) << error;
    render::UiGather gather;
    render::UiDraw draw;
    h.money.reserve(4096);
    h.flights.reserve(4096);
    // A pickup every few frames and a payout now and then keep coins in the air.
    auto frame = [&](int i) {
        if (i % 7 == 0) h.Ui().SendCoins({0, 0, 10}, 1, false, false);
        if (i % 150 == 0) h.Ui().SendCoins({940, 1760, 0}, 5, true, true);
        h.t.Frames(1, 0.02f);
        gather.Gather(h.t.Scene(), *font, 540, 960, draw);
    };
    for (int i = 0; i < 400; ++i) frame(i); // warm up: routine frames pooled, buffers grown
    ember::test::AllocationScope scope;
    for (int i = 400; i < 800; ++i) frame(i);
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_GT(h.Count(FlyingObject::FlightPhase::Land), 100);
}

} // namespace
