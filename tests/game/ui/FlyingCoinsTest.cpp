// Flying coins through the tiny HUD: when money moves (on landing for a pickup, at
// launch for a payout), the launch timing, busy coins, empty requests, redirecting a
// payout, and requests larger than the pool, which send every coin exactly once.
#include "HudFixture.hpp"

#include <gmock/gmock.h>

using namespace emberlane;
using namespace emberlane::test;
using Phase = FlyingObject::FlightPhase;
using MoneyType = MoneyMessage::Type;
using ember::Vec3;

namespace {

// Money sits at (400, 800) from the canvas centre, and the centre is (540, 960), so 540 + 400 =
// 940 and 960 + 800 = 1760. Moving the label in HudScene means changing this too.
const Vec3 kMoney{940, 1760, 0};    // the money label's pivot on the canvas
// Worked out the same way from (-400, -800): 540 - 400 = 140 and 960 - 800 = 160.
const Vec3 kElsewhere{140, 160, 0}; // the other bumper's

TEST(FlyingCoinsTest, APickupLaunchesFromItsPlaceOnScreenAndAddsOnlyOnLanding) {
    // A step of 0.125 is exact in binary, so the summed clock carries no rounding error.
    Hud h(HudOptions(), 0.125f);
    const double sent = h.Now();
    // Straight ahead of the camera: the middle of the screen.
    h.Ui().SendCoins({0, 0, 10}, 1, false, false);
    ASSERT_EQ(h.flights.size(), 1u);
    EXPECT_EQ(h.flights[0].from, (Vec3{540, 960, 0}));
    EXPECT_EQ(h.flights[0].to, kMoney);
    EXPECT_TRUE(h.Flying(0));
    EXPECT_TRUE(h.money.empty());
    h.t.Run(1.5f, 0.125f);
    ASSERT_EQ(h.money.size(), 1u);
    EXPECT_EQ(h.money[0].type, MoneyType::ADD_MONEY);
    EXPECT_EQ(h.money[0].label, "1");
    // A flight lasts 0.8 s, which is no multiple of the step: the landing shows on the seventh
    // frame, at 0.875 s, so one frame of slack is allowed.
    EXPECT_NEAR(h.money[0].time - sent, 0.8, 0.125 + 1e-6);
    EXPECT_FALSE(h.Flying(0));
    EXPECT_EQ(h.t.Object("Canvas/Pool/Coin0").GetTransform().LocalPosition(), kMoney);
}

TEST(FlyingCoinsTest, ACoinGrowsAsItLeavesAndShrinksOnItsLastStretch) {
    Hud h(HudOptions(), 0.1f);
    h.Ui().SendCoins({0, 0, 10}, 1, false, false);
    std::vector<float> scales;
    // Each scale is read before its frame runs, so the first sample is the step already made
    // inside SendCoins: 0.2, not 0.
    for (int i = 0; i < 8; ++i) {
        scales.push_back(h.t.Object("Canvas/Pool/Coin0").GetTransform().LocalScale().x);
        h.t.Frames(1, 0.1f);
    }
    // Grows by 0.2 a frame; from 0.3 s the shrink (started after the growth) wins.
    const float expected[] = {0.2f, 0.4f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.0f};
    // Sample 2 is 0.8 and not 0.6 because the shrink's first step down from 1 overwrites the
    // growth.
    for (std::size_t i = 0; i < scales.size(); ++i) EXPECT_NEAR(scales[i], expected[i], 1e-5f) << i;
}

TEST(FlyingCoinsTest, APayoutTakesOneMoneyAtEachLaunchAndBumpsOnEachLanding) {
    // Twelve coins for a payout of ten: no launch has to wait for a landing, so only the launch
    // interval sets the times.
    Hud h(HudOptions(12, 10), 0.05f);
    const double sent = h.Now();
    h.Ui().SendCoins(kMoney, 10, true, true);
    h.t.Run(3, 0.05f);
    ASSERT_EQ(h.money.size(), 10u);
    for (std::size_t i = 0; i < h.money.size(); ++i) {
        EXPECT_EQ(h.money[i].type, MoneyType::SUBSTRACT_MONEY) << i;
        // Launches are 0.15 s apart, every third frame of 0.05 s, and the first happens inside the
        // call. The tolerance is far below a frame, so a launch one frame late fails.
        EXPECT_NEAR(h.money[i].time - sent, 0.15 * static_cast<double>(i), 1e-4) << i;
        // The label starts at 10 and is read after the counter has changed it: 9 at the first
        // launch, 0 at the tenth.
        EXPECT_EQ(h.money[i].label, std::to_string(9 - static_cast<int>(i))) << i;
    }
    EXPECT_EQ(h.Count(Phase::Land), 10);
    EXPECT_EQ(h.Counter().CurrentMoney(), 0);
}

TEST(FlyingCoinsTest, TheDestinationSwellsWhenACoinLands) {
    Hud h(HudOptions(), 0.125f);
    h.Ui().SendCoins(kElsewhere, 1, false, true);
    // Six frames reach 0.75 s, just short of the 0.8 s flight; the single frame after them brings
    // the landing.
    h.t.Run(0.75f, 0.125f);
    EXPECT_EQ(h.t.Object("Canvas/Money").GetTransform().LocalScale().x, 1.0f);
    h.t.Frames(1, 0.125f);
    ASSERT_EQ(h.Count(Phase::Land), 1);
    // The default bump step of 0.05 on a rest scale of 1, reached at once because the label's up
    // curve is constant.
    EXPECT_NEAR(h.t.Object("Canvas/Money").GetTransform().LocalScale().x, 1.05f, 1e-5f);
}

TEST(FlyingCoinsTest, BusyCoinsAreSkipped) {
    Hud h;
    // No frame runs between the calls, so no coin can land and be reused: each call has to take
    // the next idle coin in pool order.
    h.Ui().SendCoins(kElsewhere, 1, false, true);
    h.Ui().SendCoins(kElsewhere, 1, false, true);
    h.Ui().SendCoins(kElsewhere, 1, false, true);
    EXPECT_TRUE(h.Flying(0));
    EXPECT_TRUE(h.Flying(1));
    EXPECT_TRUE(h.Flying(2));
    EXPECT_FALSE(h.Flying(3));
    EXPECT_EQ(h.flights.back().coin, "Coin2");
}

TEST(FlyingCoinsTest, CountZeroSendsNothingAndEndsAtOnce) {
    Hud h;
    // Compared with a count taken beforehand, since the scene may have routines of its own
    // running.
    const std::size_t running = h.t.Get().Routines().ActiveCount();
    h.Ui().SendCoins(kElsewhere, 0, false, true);
    EXPECT_EQ(h.t.Get().Routines().ActiveCount(), running);
    h.t.Run(1);
    EXPECT_TRUE(h.flights.empty());
    EXPECT_TRUE(h.money.empty());
}

TEST(FlyingCoinsTest, SetBumperDuringAPayoutRedirectsOnlyTheCoinsNotYetLaunched) {
    Hud h(HudOptions(4, 3), 0.05f);
    h.Ui().SendCoins(kMoney, 3, true, true);
    // The first coin left inside SendCoins and keeps its target. The other two are due at 0.15 s
    // and 0.3 s and look up the bumper only then.
    h.Ui().SetBumper(ember::Ref<Bumper>(&h.t.Find<Bumper>("Canvas/Elsewhere")));
    h.t.Run(2, 0.05f);
    std::vector<Vec3> launched, landed;
    for (const Flight& f : h.flights) (f.phase == Phase::Launch ? launched : landed).push_back(f.to);
    EXPECT_THAT(launched, ::testing::ElementsAre(kMoney, kElsewhere, kElsewhere));
    EXPECT_THAT(landed, ::testing::ElementsAre(kMoney, kElsewhere, kElsewhere));
    // With four coins for three launches Coin0 is not used again, so it still rests where it
    // landed.
    EXPECT_EQ(h.t.Object("Canvas/Pool/Coin0").GetTransform().LocalPosition(), kMoney);
}

TEST(FlyingCoinsTest, RequestsBeyondThePoolWaitForLandingsAndSendEveryCoinOnce) {
    struct Case {
        const char* what;
        int pool;
        std::vector<int> requests; // one-coin pickups, or a payout of n coins
        bool isRemove;
        int money;        // the counter at the start
        int waitingAtOnce; // coins not launched within the calls
    };
    // The waiting counts follow from what launches inside the calls. Five pickups find three
    // coins, leaving 2. A payout launches just one coin at once, so seven leave 6, and two payouts
    // of four leave 8 - 2 = 6, although a third coin is idle.
    const Case cases[] = {
        {"five pickups in one frame, three coins", 3, {1, 1, 1, 1, 1}, false, 0, 2},
        {"a payout of seven from a pool of two", 2, {7}, true, 7, 6},
        {"two payouts sharing a pool of three", 3, {4, 4}, true, 8, 6},
    };
    for (const Case& c : cases) {
        Hud h(HudOptions(c.pool, c.money), 0.05f);
        int asked = 0;
        for (int n : c.requests) {
            h.Ui().SendCoins(kElsewhere, n, c.isRemove, true);
            asked += n;
        }
        EXPECT_EQ(h.Pool().WaitingCount(), c.waitingAtOnce) << c.what;
        // Long enough for the slowest case: seven coins through a pool of two need four rounds of
        // little more than 0.8 s each.
        h.t.Run(10, 0.05f);
        EXPECT_EQ(h.Count(Phase::Launch), asked) << c.what;
        EXPECT_EQ(h.Count(Phase::Land), asked) << c.what;
        EXPECT_EQ(static_cast<int>(h.money.size()), asked) << c.what;
        EXPECT_EQ(h.Counter().CurrentMoney(), c.isRemove ? c.money - asked : asked) << c.what;
        EXPECT_EQ(h.Pool().WaitingCount(), 0) << c.what;
        // Never more coins in the air than the pool holds.
        int inAir = 0, most = 0;
        // Relies on the records being in the order they happened: a coin's landing has to be noted
        // before its next launch, or the sum would exceed the pool.
        for (const Flight& f : h.flights) {
            inAir += f.phase == Phase::Launch ? 1 : -1;
            most = std::max(most, inAir);
        }
        // Equality also demands that the whole pool is in use at some moment, not merely that it
        // is never exceeded.
        EXPECT_EQ(most, c.pool) << c.what;
    }
}

} // namespace
