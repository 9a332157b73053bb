// The bus contract the game's components rely on: exact-class delivery, subscription
// order, depth-first nesting, and safe subscribing and ending during a delivery.
#include "game/core/Messages.hpp"
#include "engine/reactive/ReactiveFloat.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

using namespace emberlane;
using ember::Payload;
using ember::SubscriptionBag;
using ember::test::TestEngine;

namespace {

// Each test subscribes handlers that write to a log, publishes, and compares the log with an exact
// list, so order, extra calls and missing calls all show. Delivery is synchronous: the log is read
// right after Publish returns. The fixture takes its bus and scene from one engine, and the
// sender's transform serves both as the sender of messages and as the owner most subscriptions are
// tied to. Tests about lifetime or observers build buses of their own instead. Member order
// matters, since the references are initialised from the engine declared before them.
struct BusTest : ::testing::Test {
    TestEngine t;
    ember::MessageBus& bus = t.Get().Bus();
    ember::GameObject& sender = t.Scene().CreateObject("Sender");
    ember::Component& senderComponent = sender.GetTransform();
    std::vector<std::string> log;

    FireMessage Fire(FireMessage::Type type, Payload data = {}) { return FireMessage(&senderComponent, type, data); }
    GameMessage Game(GameMessage::Type type, Payload data = {}) { return GameMessage(&senderComponent, type, data); }
};

// Both classes have a handler before the first publish, so a bus that delivered to every
// subscription would already put "game" in the log at the first check.
TEST_F(BusTest, DeliversOnlyToSubscriptionsOfTheExactClass) {
    bus.Receive<FireMessage>().Subscribe([&](const FireMessage&) { log.push_back("fire"); }).AddTo(senderComponent);
    bus.Receive<GameMessage>().Subscribe([&](const GameMessage&) { log.push_back("game"); }).AddTo(senderComponent);
    bus.Publish(Fire(FireMessage::Type::INCREASE_FIRE, Payload::Float(0.1f)));
    EXPECT_THAT(log, ::testing::ElementsAre("fire"));
    bus.Publish(Game(GameMessage::Type::START_GAME));
    EXPECT_THAT(log, ::testing::ElementsAre("fire", "game"));
}

// The bus keeps no message for later subscribers, so a component has to subscribe before the
// message it needs is published.
TEST_F(BusTest, AMessageBeforeAnyoneListensIsLost) {
    bus.Publish(Game(GameMessage::Type::START_GAME));
    bus.Receive<GameMessage>().Subscribe([&](const GameMessage&) { log.push_back("late"); }).AddTo(senderComponent);
    EXPECT_TRUE(log.empty());
}

// Subscriptions of the two classes alternate, so the order can't come from one shared list. The
// inner Publish runs both fire handlers before it returns, hence "game-a-end" comes after
// "fire-2", and "game-b" waits until the first handler is done.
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
            // Ends the subscription whose handler is running right now. The walk must still reach
            // "later", so the first publish logs three entries and the second logs two.
            bag.Clear();
        })
        .AddTo(bag);
    bus.Receive<GameMessage>().Subscribe([&](const GameMessage&) { log.push_back("later"); }).AddTo(senderComponent);
    bus.Publish(Game(GameMessage::Type::START_GAME));
    bus.Publish(Game(GameMessage::Type::START_GAME));
    EXPECT_THAT(log, ::testing::ElementsAre("earlier", "self-clearing", "later", "earlier", "later"));
    EXPECT_EQ(bag.Count(), 0u);
}

// START_GAME runs "first", which adds the newcomer, but that delivery doesn't call it. END_GAME
// then runs "first" and after it the newcomer, which takes its place at the end of the order.
TEST_F(BusTest, ASubscriptionMadeDuringADeliveryMissesThatMessageButGetsTheNext) {
    bool subscribed = false;
    bus.Receive<GameMessage>()
        .Subscribe([&](const GameMessage& m) {
            log.push_back("first:" + std::string(m.TypeName()));
            // Keeps the END_GAME delivery from adding a second newcomer.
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
    // Declared empty ahead of the handler that captures it by reference, and filled only after
    // that handler is subscribed. This way the disposing handler comes first in the order and its
    // target has not yet run when it is ended.
    ember::Subscription later;
    bus.Receive<GameMessage>().Subscribe([&](const GameMessage&) { later.Dispose(); }).AddTo(senderComponent);
    later = bus.Receive<GameMessage>().Subscribe([&](const GameMessage&) { log.push_back("later"); });
    bus.Publish(Game(GameMessage::Type::START_GAME));
    EXPECT_TRUE(log.empty());
}

TEST_F(BusTest, ReentrantSubscribeAndEndUnderManyNestedPublishes) {
    // Subscribing grows the handler list while it is being walked, several levels deep,
    // and a bag of newcomers is cleared halfway back up; who hears what, in order,
    // shows a list compacted or moved under a walk (and the sanitizer build any use of
    // a moved or freed handler).
    SubscriptionBag bag;
    // Depth of the publish under way. Handlers read it by reference when they run, so "0a@3" means
    // a handler added at depth 0 and heard at depth 3.
    int level = 0;
    bool quiet = false;
    std::function<void(const FireMessage&)> root = [&](const FireMessage&) {
        // Fixes the depth of this call, which names the newcomers and decides below whether to
        // nest or clear.
        const int k = level;
        log.push_back("R@" + std::to_string(k));
        if (quiet) return;
        for (const char* n : {"a", "b"}) {
            // Copied into the handler, because this string ends with the loop pass while the
            // subscription lives on.
            const std::string name = std::to_string(k) + n;
            bus.Receive<FireMessage>().Subscribe([&, name](const FireMessage&) { log.push_back(name + "@" + std::to_string(level)); }).AddTo(bag);
        }
        // Limits the nesting to depths 0 to 3. Without it the root handler would publish to itself
        // without end.
        if (k < 3) {
            ++level;
            bus.Publish(Fire(FireMessage::Type::SPEED_UP));
            --level;
        }
        // Reached at depth 1 once depths 2 and 3 have finished. Clearing ends "pre" and all the
        // newcomers so far, so what is left of deliveries 1 and 0 is just "tail". "late" is added
        // during delivery 1 and is heard by neither of them.
        if (k == 1) {
            bag.Clear();
            bus.Receive<FireMessage>().Subscribe([&](const FireMessage&) { log.push_back("late@" + std::to_string(level)); }).AddTo(bag);
        }
    };
    auto named = [&](const char* name) {
        return [&, name](const FireMessage&) { log.push_back(std::string(name).append("@").append(std::to_string(level))); };
    };
    bus.Receive<FireMessage>().Subscribe(root).AddTo(senderComponent);
    bus.Receive<FireMessage>().Subscribe(named("pre")).AddTo(bag);
    bus.Receive<FireMessage>().Subscribe(named("tail")).AddTo(senderComponent);
    bus.Publish(Fire(FireMessage::Type::SPEED_UP));
    // The root handler comes first in the list and nests before anything else runs, so the four R
    // entries lead and the rest follows from the deepest level up. Depth 3 hears the six newcomers
    // of depths 0 to 2, but not its own 3a and 3b. Depth 2 hears the four from depths 0 and 1.
    EXPECT_THAT(log, ::testing::ElementsAre("R@0", "R@1", "R@2", "R@3",                                         //
                                            "pre@3", "tail@3", "0a@3", "0b@3", "1a@3", "1b@3", "2a@3", "2b@3", //
                                            "pre@2", "tail@2", "0a@2", "0b@2", "1a@2", "1b@2",                 //
                                            "tail@1", "tail@0"));
    EXPECT_EQ(bag.Count(), 1u); // only the one subscribed after the clear
    log.clear();
    // Makes the root handler log and return, so this publish shows the surviving list as it
    // stands: "late" comes after "tail" because it was subscribed later.
    quiet = true;
    bus.Publish(Fire(FireMessage::Type::SPEED_UP));
    EXPECT_THAT(log, ::testing::ElementsAre("R@0", "tail@0", "late@0"));
    // Unlike Clear, after which the bag took "late" as usual, Dispose closes the bag for good.
    bag.Dispose();
    bus.Receive<FireMessage>().Subscribe([&](const FireMessage&) { log.push_back("after dispose"); }).AddTo(bag);
    EXPECT_EQ(bag.Count(), 0u); // a disposed bag ends newcomers at once
    log.clear();
    bus.Publish(Fire(FireMessage::Type::SPEED_UP));
    EXPECT_THAT(log, ::testing::ElementsAre("R@0", "tail@0"));
}

TEST_F(BusTest, SubscriptionsTiedToAComponentEndWhenItIsDestroyedNotWhenDeactivated) {
    auto& receiver = t.Scene().CreateObject("Receiver");
    bus.Receive<GameMessage>().Subscribe([&](const GameMessage&) { log.push_back("heard"); }).AddTo(receiver.GetTransform());
    // Being inactive doesn't mute a receiver: the count must reach 1 with the object switched off.
    receiver.SetActive(false);
    bus.Publish(Game(GameMessage::Type::START_GAME));
    EXPECT_EQ(log.size(), 1u);
    t.Scene().Destroy(receiver);
    // A frame runs before the next publish, so the test asks for the subscription to be gone by
    // then, not at the moment Destroy is called.
    t.Frames(1);
    bus.Publish(Game(GameMessage::Type::START_GAME));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(BusTest, OneMessageObjectRepublishedCarriesTheCurrentPayloadToEachReceiver) {
    // The initial 0 is never published, so it must not turn up in the values seen.
    InputMessage message(&senderComponent, InputMessage::Type::INPUT_X_CHANGED, Payload::Float(0));
    std::vector<float> seen;
    bus.Receive<InputMessage>().Subscribe([&](const InputMessage& m) { seen.push_back(m.data.ToFloat()); }).AddTo(senderComponent);
    message.data = Payload::Float(0.3f);
    bus.Publish(message);
    message.data = Payload::Float(-0.2f);
    bus.Publish(message);
    EXPECT_THAT(seen, ::testing::ElementsAre(0.3f, -0.2f));
}

// Holds a value the way game components do, so an observer can destroy its owner.
class Gauge final : public ember::Component {
    EMBER_COMPONENT(Gauge)
public:
    ember::ReactiveFloat value;
};

TEST_F(BusTest, AnObserverThatDestroysTheValuesOwnerEndsTheNotificationCleanly) {
    auto& owner = t.Scene().CreateObject("Owner");
    auto& gauge = owner.AddComponent<Gauge>();
    std::vector<float> heard;
    gauge.value.Changes().Subscribe([&](float v) { heard.push_back(v); }).AddTo(senderComponent);
    // DestroyNow removes the owner, and the value inside it, while SetValue is still notifying.
    // The third observer would add -2 to the list if the notification went on.
    gauge.value.Changes().Subscribe([&](float) { t.Scene().DestroyNow(owner); }).AddTo(senderComponent);
    // Kept as a handle rather than tied to a component, so that its state can be asked for after
    // the value is gone.
    const ember::Subscription last = gauge.value.Changes().Subscribe([&](float v) { heard.push_back(-v); });
    gauge.value.SetValue(2);
    EXPECT_THAT(heard, ::testing::ElementsAre(2.0f));
    EXPECT_FALSE(last.IsLive());
    EXPECT_EQ(t.Scene().Find("Owner"), nullptr);
}

TEST_F(BusTest, AnEmissionGoesOnInTheRightOrderWhenANestedOneEndsAHandler) {
    // The inner emission must not compact the list that the outer one is walking: the
    // outer would then skip a live handler or read past the end.
    ember::Subscription second;
    bool nested = false;
    auto hear = [&](const char* name) {
        return [this, name](const GameMessage& m) { log.push_back(std::string(name) + ":" + std::string(m.TypeName())); };
    };
    bus.Receive<GameMessage>()
        .Subscribe([&](const GameMessage& m) {
            log.push_back("first:" + std::string(m.TypeName()));
            // END_GAME reaches this handler too. Without the return it would publish END_GAME
            // again and again.
            if (nested) return;
            nested = true;
            // Ended before the nested publish, so the inner emission finishes with a dead entry in
            // the list while the outer one still stands at the first handler.
            second.Dispose();
            bus.Publish(Game(GameMessage::Type::END_GAME));
        })
        .AddTo(senderComponent);
    second = bus.Receive<GameMessage>().Subscribe(hear("second"));
    bus.Receive<GameMessage>().Subscribe(hear("third")).AddTo(senderComponent);
    bus.Receive<GameMessage>().Subscribe(hear("fourth")).AddTo(senderComponent);
    bus.Publish(Game(GameMessage::Type::START_GAME));
    EXPECT_THAT(log, ::testing::ElementsAre("first:START_GAME", "first:END_GAME", "third:END_GAME", "fourth:END_GAME",
                                            "third:START_GAME", "fourth:START_GAME"));
    log.clear();
    // With both emissions over, the remaining handlers must still be called once each and in their
    // old order.
    bus.Publish(Game(GameMessage::Type::START_GAME));
    EXPECT_THAT(log, ::testing::ElementsAre("first:START_GAME", "third:START_GAME", "fourth:START_GAME"));
}

TEST_F(BusTest, AnObserverSeesEachMessageBeforeItsReceiversWhereverItIsSetOrRemoved) {
    // Whether the bus has an observer is kept in each channel's state beside the count
    // of deliveries under way; setting or removing it mid-delivery, with a nested
    // publish and a handler ended after it, must leave both right.
    enum class Hook { Before, SetMidDelivery, RemovedMidDelivery };
    // "first" is what the opening START_GAME produces, its nested END_GAME included; "second" is
    // what a later START_GAME produces once everything has settled.
    struct Case {
        const char* name;
        Hook hook;
        std::vector<std::string> first, second;
    };
    const std::vector<Case> cases = {
        {"set before", Hook::Before,
         {"seen:START_GAME", "outer:START_GAME", "seen:END_GAME", "outer:END_GAME", "middle:END_GAME", "tail:END_GAME",
          "tail:START_GAME"},
         {"seen:START_GAME", "outer:START_GAME", "tail:START_GAME"}},
        {"set mid-delivery", Hook::SetMidDelivery,
         {"outer:START_GAME", "seen:END_GAME", "outer:END_GAME", "middle:END_GAME", "tail:END_GAME", "tail:START_GAME"},
         {"seen:START_GAME", "outer:START_GAME", "tail:START_GAME"}},
        {"removed mid-delivery", Hook::RemovedMidDelivery,
         {"seen:START_GAME", "outer:START_GAME", "outer:END_GAME", "middle:END_GAME", "tail:END_GAME", "tail:START_GAME"},
         {"outer:START_GAME", "tail:START_GAME"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bus for each case, so no observer or delivery state carries over from the case
        // before.
        ember::MessageBus local;
        std::vector<std::string> heard;
        auto observer = [&](const ember::Message& m) { heard.push_back("seen:" + std::string(m.TypeName())); };
        if (c.hook != Hook::SetMidDelivery) local.SetObserver(observer);
        bool nested = false;
        ember::Subscription middle;
        SubscriptionBag bag;
        local.Receive<GameMessage>()
            .Subscribe([&](const GameMessage& m) {
                heard.push_back("outer:" + std::string(m.TypeName()));
                if (nested) return;
                nested = true;
                // The switch comes after START_GAME has begun and before END_GAME is published. An
                // observer set here sees END_GAME but not the START_GAME under way; one removed
                // here has seen just START_GAME.
                if (c.hook == Hook::SetMidDelivery) local.SetObserver(observer);
                if (c.hook == Hook::RemovedMidDelivery) local.SetObserver({});
                local.Publish(Game(GameMessage::Type::END_GAME));
                // Ended after the nested publish has returned, so "middle" hears END_GAME and then
                // misses the START_GAME that was about to reach it.
                middle.Dispose();
            })
            .AddTo(bag);
        middle = local.Receive<GameMessage>().Subscribe([&](const GameMessage& m) { heard.push_back("middle:" + std::string(m.TypeName())); });
        local.Receive<GameMessage>().Subscribe([&](const GameMessage& m) { heard.push_back("tail:" + std::string(m.TypeName())); }).AddTo(bag);
        local.Publish(Game(GameMessage::Type::START_GAME));
        EXPECT_EQ(heard, c.first);
        EXPECT_FALSE(middle.IsLive());
        heard.clear();
        local.Publish(Game(GameMessage::Type::START_GAME));
        EXPECT_EQ(heard, c.second);
        // The other classes' channels follow the observer too.
        heard.clear();
        // No handler on this bus listens to FireMessage, so an entry can come only from the
        // observer, which sees messages even without receivers.
        local.Publish(Fire(FireMessage::Type::SPEED_UP));
        EXPECT_EQ(heard, c.hook == Hook::RemovedMidDelivery ? std::vector<std::string>{} : std::vector<std::string>{"seen:SPEED_UP"});
    }
}

TEST(BusLifetimeTest, SubscriptionsOutlivingTheBusReadAsEndedAndEndNothing) {
    // The channels go with the bus; the handles of its subscriptions stay safe to use,
    // and their slots, taken again by another bus, are not theirs any more.
    std::vector<std::string> log;
    std::vector<ember::Subscription> old;
    {
        ember::MessageBus gone;
        old.push_back(gone.Receive<GameMessage>().Subscribe([&](const GameMessage&) { log.push_back("gone"); }));
        old.push_back(gone.Receive<FireMessage>().Subscribe([&](const FireMessage&) { log.push_back("gone"); }));
    }
    ember::MessageBus bus;
    // Subscribed after the first bus is gone, so it may take a slot that an old handle still
    // refers to. Disposing the old handles must leave it live.
    const ember::Subscription mine = bus.Receive<GameMessage>().Subscribe([&](const GameMessage&) { log.push_back("mine"); });
    for (const auto& s : old) {
        EXPECT_FALSE(s.IsLive());
        s.Dispose();
    }
    EXPECT_TRUE(mine.IsLive());
    // The sender may be null; no engine or component exists in this test.
    bus.Publish(GameMessage(nullptr, GameMessage::Type::START_GAME));
    EXPECT_THAT(log, ::testing::ElementsAre("mine"));
}

TEST(PayloadTest, AnObjectReadAfterItsTargetWasDestroyedIsEmpty) {
    auto value = std::make_unique<ember::ReactiveFloat>(1.0f);
    const Payload p = Payload::Object(*value);
    value.reset();
    // Most likely at the same address as the one just freed.
    auto other = std::make_unique<ember::ReactiveFloat>(2.0f);
    EXPECT_EQ(p.As<ember::ReactiveFloat>(), nullptr);
    EXPECT_EQ(p.Object(), nullptr);
    // The kind tells what was stored, not whether the target still lives, so a reader has to check
    // the pointer as well.
    EXPECT_EQ(p.GetKind(), Payload::Kind::Object);
}

TEST(PayloadTest, ConvertsBetweenNumberKindsAndCastsObjectsByClass) {
    // Cutting off the fraction would turn 3.5 into 3, and rounding halves up would turn 2.5 into
    // 3; the two checks together rule out both.
    EXPECT_EQ(Payload::Float(2.5f).ToInt(), 2); // half to even
    EXPECT_EQ(Payload::Float(3.5f).ToInt(), 4);
    EXPECT_EQ(Payload::Int(2).ToFloat(), 2.0f);
    // ToInt would round 0.1 to 0, so the truth of a float has to be taken from the float itself.
    EXPECT_TRUE(Payload::Float(0.1f).ToBool());
    EXPECT_FALSE(Payload().ToBool());
    ember::ReactiveFloat value(0.5f);
    const Payload p = Payload::Object(value);
    EXPECT_EQ(p.As<ember::ReactiveFloat>(), &value);
    // Asking for the wrong class gives null even though the object is alive.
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
    // Counting starts after the subscriptions and the warm-up publish, so just the ten publishes
    // below are measured.
    ember::test::AllocationScope scope;
    for (int i = 0; i < 10; ++i) bus.Publish(Fire(FireMessage::Type::INCREASE_FIRE, Payload::Float(1)));
    EXPECT_EQ(scope.Count(), 0u);
    // Eleven publishes, the warm-up included, reach 100 handlers with a payload of 1, which makes
    // 1100. The sum shows that the filtered handlers really ran while nothing was allocated.
    EXPECT_EQ(sum, 1100.0f);
}

} // namespace
