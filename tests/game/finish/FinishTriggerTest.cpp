// The finish trigger: the first collider in starts the finisher, once; a fire that goes
// out loses the level once, with the finishing screen half a second later whatever
// happens to the trigger; the end of the track is announced once per load, after the
// progress bar has registered.
#include "engine/ui/Slider.hpp"
#include "game/finish/FinishFixture.hpp"
#include "game/run/CompleteProgressBar.hpp"

#include <gmock/gmock.h>

using namespace emberlane;
using emberlane::test::FinishWorld;
using ember::Vec3;

namespace {

TEST(FinishTriggerTest, OnlyTheFirstColliderInStartsTheFinisher) {
    struct Case {
        const char* what;
        int framesBetween; // -1: the second never comes
    };
    const Case cases[] = {{"one collider", -1}, {"two in the same frame", 0}, {"the second a frame later", 1},
                          {"the second much later", 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FinishWorld w;
        EXPECT_EQ(w.Count("FINISH_GAME_START"), 0);
        w.Reach("Flame");
        if (c.framesBetween >= 0) {
            w.Frames(c.framesBetween);
            w.Reach("Other");
        }
        w.Frames(2);
        EXPECT_EQ(w.Count("FINISH_GAME_START"), 1);
        EXPECT_TRUE(w.t.Find<FinishTrigger>("Finish").IsActivated());
        w.Run(1.6f);
        // The one the finisher took is the one at the end point.
        EXPECT_EQ(w.T("Flame").Position(), (Vec3{0, 1, 30}));
        EXPECT_EQ(w.Count("FINISH_GAME_START"), 1);
    }
}

TEST(FinishTriggerTest, AnExtinctionLosesTheLevelOnceAndAsksForTheScreenHalfASecondLater) {
    enum class Then { Nothing, DisableTrigger, SwitchObjectOff };
    struct Case {
        const char* what;
        int extinctions;
        Then then;
    };
    const Case cases[] = {{"once", 1, Then::Nothing},
                          {"delivered twice", 2, Then::Nothing},
                          {"trigger disabled in between", 1, Then::DisableTrigger},
                          {"trigger object switched off in between", 1, Then::SwitchObjectOff}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FinishWorld w;
        w.Frames(10);
        for (int i = 0; i < c.extinctions; ++i) w.Extinguish();
        const double lostAt = w.t.Get().Time().time;
        w.Frames(3);
        if (c.then == Then::DisableTrigger) w.t.Find<FinishTrigger>("Finish").SetEnabled(false);
        if (c.then == Then::SwitchObjectOff) w.t.Object("Finish").SetActive(false);
        w.Run(2);
        EXPECT_EQ(w.Count("FINISH_GAME_FINISH lost"), 1);
        EXPECT_EQ(w.Count("FINISH_SCREEN_SHOW"), 1);
        EXPECT_EQ(w.Count("FINISH_GAME_FINISH won"), 0);
        EXPECT_DOUBLE_EQ(w.TimeOf("FINISH_GAME_FINISH lost"), lostAt) << "at once, inside the extinction";
        EXPECT_NEAR(w.TimeOf("FINISH_SCREEN_SHOW") - lostAt, 0.5, FinishWorld::kDt + 1e-6);
        EXPECT_TRUE(w.t.log.Contains(ember::LogLevel::Info, "Failed"));
    }
}

TEST(FinishTriggerTest, TheEndOfTheTrackIsAnnouncedOncePerLoadAndTheBarHearsIt) {
    FinishWorld w(emberlane::test::FinishOptions::Objects(R"(,
      {"name": "Bar", "components": [{"type": "Slider"}, {"type": "CompleteProgressBar", "_slider": "Bar"}]})"));
    int announced = 0;
    ember::SubscriptionBag bag;
    auto listen = [&] {
        w.t.Get().Bus().Receive<CompletionProgressMessage>()
            .Where([](const CompletionProgressMessage& m) { return m.type == CompletionProgressMessage::Type::END_POSITION; })
            .Subscribe([&](const CompletionProgressMessage&) { ++announced; })
            .AddTo(bag);
    };
    listen();
    // The bar sits after the trigger in the scene, yet registered at creation.
    EXPECT_EQ(w.t.Find<CompleteProgressBar>("Bar").EndPosition(), (Vec3{0, 0, 20}));
    w.Frames(30);
    EXPECT_EQ(announced, 0) << "announced before this listener, at the first frame only";
    // A fresh load announces again, once.
    w.t.LoadScene(emberlane::test::FinishScene(emberlane::test::FinishOptions::Objects(R"(,
      {"name": "Bar", "components": [{"type": "Slider"}, {"type": "CompleteProgressBar", "_slider": "Bar"}]})")));
    w.Frames(30);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(w.t.Find<CompleteProgressBar>("Bar").EndPosition(), (Vec3{0, 0, 20}));
}

} // namespace
