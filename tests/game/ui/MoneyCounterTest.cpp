// The money label: the count follows the money messages and shows its sign; after a
// won finish the payout waits, spreads its launches over 1.5 s and counts down one per
// departing coin, with pickups that land before or after the payout was sent.
#include "HudFixture.hpp"

#include <gmock/gmock.h>

using namespace emberlane;
using namespace emberlane::test;
using MoneyType = MoneyMessage::Type;
using GameType = GameMessage::Type;

namespace {

TEST(MoneyCounterTest, TheCountFollowsTheMoneyMessagesAndShowsItsSign) {
    struct Case {
        const char* what;
        int start;
        std::vector<std::pair<MoneyType, int>> messages;
        std::string label;
    };
    const Case cases[] = {
        {"no message leaves the scene's text", 5, {}, "-"},
        {"adds", 0, {{MoneyType::ADD_MONEY, 1}, {MoneyType::ADD_MONEY, 1}}, "2"},
        {"the payload counts, not the message", 0, {{MoneyType::ADD_MONEY, 3}}, "3"},
        {"subtracts", 4, {{MoneyType::SUBSTRACT_MONEY, 1}}, "3"},
        {"below zero keeps its minus sign", 0, {{MoneyType::SUBSTRACT_MONEY, 1}, {MoneyType::SUBSTRACT_MONEY, 1}}, "-2"},
    };
    for (const Case& c : cases) {
        Hud h(HudOptions(4, c.start));
        for (auto [type, amount] : c.messages)
            h.t.Get().Bus().Publish(MoneyMessage(nullptr, type, ember::Payload::Int(amount)));
        EXPECT_EQ(h.Label(), c.label) << c.what;
    }
}

struct Payout {
    const char* what;
    int pickupsBefore; // coins picked up 0.5 s before the finishing screen shows
    int pickupsAfter;  // coins picked up 0.3 s after the payout was sent
    std::vector<std::string> labels; // at each departure; the landing pickup interleaves its own
    std::string finalLabel;
};

TEST(MoneyCounterTest, AWonLevelPaysItsCountOutOneCoinPerDeparture) {
    const std::vector<std::string> down12{"11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"};
    std::vector<std::string> down13{"12"};
    down13.insert(down13.end(), down12.begin(), down12.end());
    const Payout cases[] = {
        {"twelve coins", 0, 0, down12, "0"},
        {"a coin landing during the wait is paid out too", 1, 0, down13, "0"},
        {"a coin landing after the payout was sent stays", 0, 1,
         {"11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "2", "1"}, "1"},
    };
    for (const Payout& c : cases) {
        Hud h(HudOptions(16, 12), 0.125f);
        h.Publish(GameType::FINISH_GAME_FINISH, ember::Payload::Bool(true));
        for (int i = 0; i < c.pickupsBefore; ++i) h.Ui().SendCoins({0, 0, 10}, 1, false, false);
        h.t.Run(0.5f, 0.125f);
        const double shown = h.Now();
        h.Publish(GameType::FINISH_SCREEN_SHOW);
        EXPECT_FLOAT_EQ(h.Pool().SendDelay(), 0.125f) << c.what; // 1.5 s over the count at this moment
        h.t.Run(0.5f, 0.125f);
        for (int i = 0; i < c.pickupsAfter; ++i) {
            h.t.Run(0.25f, 0.125f);
            h.Ui().SendCoins({0, 0, 10}, 1, false, false);
        }
        h.t.Run(4, 0.125f);
        std::vector<std::string> labels;
        std::vector<double> times;
        for (const MoneyEvent& e : h.money)
            if (e.type == MoneyType::SUBSTRACT_MONEY) {
                labels.push_back(e.label);
                times.push_back(e.time - shown);
            }
        EXPECT_EQ(labels, c.labels) << c.what;
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], 0.5 + 0.125 * static_cast<double>(i), 1e-6) << c.what << " coin " << i;
        EXPECT_EQ(h.Label(), c.finalLabel) << c.what;
    }
}

TEST(MoneyCounterTest, NoPayoutWithoutAWonFinish) {
    struct Case {
        const char* what;
        bool finish;
        bool won;
    };
    const Case cases[] = {{"no finish at all", false, false}, {"a lost finish", true, false}};
    for (const Case& c : cases) {
        Hud h(HudOptions(4, 3));
        if (c.finish) h.Publish(GameType::FINISH_GAME_FINISH, ember::Payload::Bool(c.won));
        h.Publish(GameType::FINISH_SCREEN_SHOW);
        h.t.Run(3);
        EXPECT_TRUE(h.flights.empty()) << c.what;
        EXPECT_EQ(h.Counter().CurrentMoney(), 3) << c.what;
        EXPECT_FLOAT_EQ(h.Pool().SendDelay(), 0.15f) << c.what;
    }
}

} // namespace
