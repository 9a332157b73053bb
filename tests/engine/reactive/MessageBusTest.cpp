// The bus contract the game's components rely on: exact-class delivery, subscription
// order, depth-first nesting, and safe subscribing and ending during a delivery.
#include "game/core/Messages.hpp"
#include "engine/reactive/ReactiveFloat.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace emberlane;
using ember::Payload;
using ember::SubscriptionBag;
using ember::test::TestEngine;

namespace {

struct BusTest : ::testing::Test {
    TestEngine t;
    ember::MessageBus& bus = t.Get().Bus();
    ember::GameObject& sender = t.Scene().CreateObject("Sender");
    ember::Component& senderComponent = sender.GetTransform();
    std::vector<std::string> log;

    FireMessage Fire(FireMessage::Type type, Payload data = {}) { return FireMessage(&senderComponent, type, data); }
    GameMessage Game(GameMessage::Type type, Payload data = {}) { return GameMessage(&senderComponent, type, data); }
};

TEST_F(BusTest, DeliversOnlyToSubscriptionsOfTheExactClass) {
    bus.Receive<FireMessage>().Subscribe([&](const FireMessage&) { log.push_back("fire"); }).AddTo(senderComponent);
    bus.Receive<GameMessage>().Subscribe([&](const GameMessage&) { log.push_back("game"); }).AddTo(senderComponent);
    bus.Publish(Fire(FireMessage::Type::INCREASE_FIRE, Payload::Float(0.1f)));
    EXPECT_THAT(log, ::testing::ElementsAre("fire"));
    bus.Publish(Game(GameMessage::Type::START_GAME));
    EXPECT_THAT(log, ::testing::ElementsAre("fire", "game"));
}

TEST_F(BusTest, AMessageBeforeAnyoneListensIsLost) {
    bus.Publish(Game(GameMessage::Type::START_GAME));
    bus.Receive<GameMessage>().Subscribe([&](const GameMessage&) { log.push_back("late"); }).AddTo(senderComponent);
    EXPECT_TRUE(log.empty());
}

TEST_F(BusTest, NestedPublishIsDeliveredCompletelyBeforeTheOuterGoesOn) {
    bus.Receive<GameMessage>()
        .Subscribe([&](const GameMessage&) {
            log.push_back("game-a");
            bus.Publish(Fire(FireMessage::Type::RAGE_START));
            log.push_back("game-a-end");
        })
        .AddTo(senderComponent);
    bus.Receive<FireMessage>().Subscribe([&](const FireMessage&) { log.push_back("fire-1"); }).AddTo(senderComponent);
    bus.Receive<GameMessage>().Subscribe([&](const GameMessage&) { log.push_back("game-b"); }).AddTo(senderComponent);
    bus.Receive<FireMessage>().Subscribe([&](const FireMessage&) { log.push_back("fire-2"); }).AddTo(senderComponent);
    bus.Publish(Game(GameMessage::Type::START_GAME));
    EXPECT_THAT(log, ::testing::ElementsAre("game-a", "fire-1", "fire-2", "game-a-end", "game-b"));
}

TEST_F(BusTest, AHandlerThatClearsItsOwnBagLetsTheDeliveryGoOnAndHearsNothingMore) {
    SubscriptionBag bag;
    bus.Receive<GameMessage>().Subscribe([&](const GameMessage&) { log.push_back("earlier"); }).AddTo(senderComponent);
    bus.Receive<GameMessage>()
        .Subscribe([&](const GameMessage&) {
            log.push_back("self-clearing");
            bag.Clear();
        })
        .AddTo(bag);
    bus.Receive<GameMessage>().Subscribe([&](const GameMessage&) { log.push_back("later"); }).AddTo(senderComponent);
    bus.Publish(Game(GameMessage::Type::START_GAME));
    bus.Publish(Game(GameMessage::Type::START_GAME));
    EXPECT_THAT(log, ::testing::ElementsAre("earlier", "self-clearing", "later", "earlier", "later"));
    EXPECT_EQ(bag.Count(), 0u);
}

TEST_F(BusTest, ASubscriptionMadeDuringADeliveryMissesThatMessageButGetsTheNext) {
    bool subscribed = false;
    bus.Receive<GameMessage>()
        .Subscribe([&](const GameMessage& m) {
            log.push_back("first:" + std::string(m.TypeName()));
            if (subscribed) return;
            subscribed = true;
            bus.Receive<GameMessage>()
                .Subscribe([&](const GameMessage& inner) { log.push_back("new:" + std::string(inner.TypeName())); })
                .AddTo(senderComponent);
        })
        .AddTo(senderComponent);
    bus.Publish(Game(GameMessage::Type::START_GAME));
    bus.Publish(Game(GameMessage::Type::END_GAME));
    EXPECT_THAT(log, ::testing::ElementsAre("first:START_GAME", "first:END_GAME", "new:END_GAME"));
}

TEST_F(BusTest, AHandlerEndingALaterSubscriptionStopsItWithinTheSameDelivery) {
    ember::Subscription later;
    bus.Receive<GameMessage>().Subscribe([&](const GameMessage&) { later.Dispose(); }).AddTo(senderComponent);
    later = bus.Receive<GameMessage>().Subscribe([&](const GameMessage&) { log.push_back("later"); });
    bus.Publish(Game(GameMessage::Type::START_GAME));
    EXPECT_TRUE(log.empty());
}

TEST_F(BusTest, ReentrantSubscribeAndEndUnderManyNestedPublishes) {
    // Subscribing grows the handler list while it is being walked, several levels deep;
    // under the sanitizer build this shows any use of a moved or freed handler.
    SubscriptionBag bag;
    int depth = 0, calls = 0;
    std::function<void(const FireMessage&)> handler = [&](const FireMessage&) {
        ++calls;
        for (int i = 0; i < 20; ++i) bus.Receive<FireMessage>().Subscribe([&](const FireMessage&) { ++calls; }).AddTo(bag);
        if (depth++ < 5) bus.Publish(Fire(FireMessage::Type::SPEED_UP));
        if (depth == 3) bag.Clear();
    };
    bus.Receive<FireMessage>().Subscribe(handler).AddTo(senderComponent);
    bus.Publish(Fire(FireMessage::Type::SPEED_UP));
    EXPECT_GT(calls, 6);
    bag.Dispose();
    bus.Receive<FireMessage>().Subscribe([&](const FireMessage&) { log.push_back("after dispose"); }).AddTo(bag);
    EXPECT_EQ(bag.Count(), 0u); // a disposed bag ends newcomers at once
    calls = 0;
    depth = 100;
    bus.Publish(Fire(FireMessage::Type::SPEED_UP));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(BusTest, SubscriptionsTiedToAComponentEndWhenItIsDestroyedNotWhenDeactivated) {
    auto& receiver = t.Scene().CreateObject("Receiver");
    bus.Receive<GameMessage>().Subscribe([&](const GameMessage&) { log.push_back("heard"); }).AddTo(receiver.GetTransform());
    receiver.SetActive(false);
    bus.Publish(Game(GameMessage::Type::START_GAME));
    EXPECT_EQ(log.size(), 1u);
    t.Scene().Destroy(receiver);
    t.Frames(1);
    bus.Publish(Game(GameMessage::Type::START_GAME));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(BusTest, OneMessageObjectRepublishedCarriesTheCurrentPayloadToEachReceiver) {
    InputMessage message(&senderComponent, InputMessage::Type::INPUT_X_CHANGED, Payload::Float(0));
    std::vector<float> seen;
    bus.Receive<InputMessage>().Subscribe([&](const InputMessage& m) { seen.push_back(m.data.ToFloat()); }).AddTo(senderComponent);
    message.data = Payload::Float(0.3f);
    bus.Publish(message);
    message.data = Payload::Float(-0.2f);
    bus.Publish(message);
    EXPECT_THAT(seen, ::testing::ElementsAre(0.3f, -0.2f));
}

TEST(PayloadTest, ConvertsBetweenNumberKindsAndCastsObjectsByClass) {
    EXPECT_EQ(Payload::Float(2.5f).ToInt(), 2); // half to even
    EXPECT_EQ(Payload::Float(3.5f).ToInt(), 4);
    EXPECT_EQ(Payload::Int(2).ToFloat(), 2.0f);
    EXPECT_TRUE(Payload::Float(0.1f).ToBool());
    EXPECT_FALSE(Payload().ToBool());
    ember::ReactiveFloat value(0.5f);
    const Payload p = Payload::Object(value);
    EXPECT_EQ(p.As<ember::ReactiveFloat>(), &value);
    EXPECT_EQ(p.As<ember::Transform>(), nullptr);
}

} // namespace

#include "support/AllocationCounter.hpp"

namespace {

TEST_F(BusTest, PublishingAllocatesNothing) {
    float sum = 0;
    for (int i = 0; i < 100; ++i)
        bus.Receive<FireMessage>()
            .Where([](const FireMessage& m) { return m.type == FireMessage::Type::INCREASE_FIRE; })
            .Subscribe([&](const FireMessage& m) { sum += m.data.ToFloat(); })
            .AddTo(senderComponent);
    bus.Publish(Fire(FireMessage::Type::INCREASE_FIRE, Payload::Float(1))); // first use makes the channel
    ember::test::AllocationScope scope;
    for (int i = 0; i < 10; ++i) bus.Publish(Fire(FireMessage::Type::INCREASE_FIRE, Payload::Float(1)));
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(sum, 1100.0f);
}

} // namespace
