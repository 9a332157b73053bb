// The level analytics module: one live module for the whole run, start and finish
// events with the stored level number, and the play time rounded halves to even.
#include "engine/platform/Analytics.hpp"
#include "game/core/Messages.hpp"
#include "game/flow/StatModule.hpp"
#include "game/flow/VariablesSaver.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace emberlane;
using ember::AnalyticsEvent;
using ember::ProgressionStatus;
using ember::test::TestEngine;
using ::testing::ElementsAre;

namespace {

// The module needs the VariablesSaver on Flow to report a level: without one, start and finish are
// logged but not sent. Sender has no components and only lends its transform as the sender of
// published messages.
const char* kLevel = R"({ "name": "Level", "objects": [
    { "name": "Flow", "components": [ { "type": "VariablesSaver" } ] },
    { "name": "Stats", "components": [ { "type": "StatModule" } ] },
    { "name": "Sender" } ] })";

// An event left at its defaults equals the one sent when analytics initializes, so it stands first
// in the expected lists below.
AnalyticsEvent Init() { return {}; }
AnalyticsEvent Event(ProgressionStatus s, std::string n1, std::optional<std::string> n2 = {}) {
    return {AnalyticsEvent::Kind::Progression, s, std::move(n1), std::move(n2)};
}

struct StatModuleTest : ::testing::Test {
    TestEngine t{1};
    // Sender is looked up again for each message, because the tests load new scenes between
    // messages and a kept transform would belong to the old scene.
    void Publish(GameMessage::Type type, ember::Payload data = {}) {
        t.Get().Bus().Publish(GameMessage(&t.Object("Sender").GetTransform(), type, data));
    }
    void Finish(bool won) { Publish(GameMessage::Type::FINISH_GAME_FINISH, ember::Payload::Bool(won)); }
    // Compares the whole text of a line and ignores its log level.
    int InfoCount(const std::string& line) {
        int n = 0;
        for (const auto& l : t.log.Lines()) n += l.text == line;
        return n;
    }
};

TEST_F(StatModuleTest, ALostLevelAndARestartSendStartFailStartForTheSameLevel) {
    t.settings.Set("Current level", 4);
    t.LoadScene(kLevel);
    t.Frames(1);
    Publish(GameMessage::Type::START_GAME);
    // 100 frames of 0.02 s make 2 s. A small float error in the sum does no harm here, since the
    // nearest whole number is still 2.
    t.Frames(100, 0.02f);
    Finish(false);
    t.LoadScene(kLevel); // the restart: the same scene again, with its own module
    // The reloaded module gets its first frame here and is removed at the end of it, so the start
    // below reaches the surviving module alone and is reported once.
    t.Frames(2);
    Publish(GameMessage::Type::START_GAME);
    EXPECT_THAT(t.analytics.Events(),
                ElementsAre(Init(), Event(ProgressionStatus::Start, "Level_4"),
                            Event(ProgressionStatus::Fail, "Level_4", "PlayTime_2"),
                            Event(ProgressionStatus::Start, "Level_4")));
    EXPECT_EQ(InfoCount("Level start registered in Stat Module"), 2);
    EXPECT_EQ(InfoCount("Level finish registered in Stat Module"), 1);
    // Both modules log this line, yet the event list above holds a single Init(): the duplicate
    // logs its initialization without sending the event again.
    EXPECT_EQ(InfoCount("Stat module has been initialized"), 2) << "the duplicate says so too";
}

TEST_F(StatModuleTest, AWonLevelCompletesWithTheNumberItStartedWith) {
    t.settings.Set("Current level", 6);
    t.LoadScene(kLevel);
    t.Frames(1);
    Publish(GameMessage::Type::START_GAME);
    // 25 * 0.5 = 12.5 with no float error, because 0.5 is exact in binary. The sum is therefore a
    // true tie and tests the rounding rule, which a value such as 12.4999 would not.
    t.Frames(25, 0.5f);
    Finish(true);
    EXPECT_EQ(t.analytics.Events().back(), Event(ProgressionStatus::Complete, "Level_6", "PlayTime_12"))
        << "12.5 s rounds to the even 12";
}

TEST_F(StatModuleTest, TheLevelNumberIsReadFromTheStoreAtEachEvent) {
    t.settings.Set("Current level", 2);
    t.LoadScene(kLevel);
    t.Frames(1);
    Publish(GameMessage::Type::START_GAME);
    // Changed between start and finish, so a module that kept the number from the start event
    // would report Level_2 here.
    t.settings.Set("Current level", 3);
    Finish(true);
    EXPECT_EQ(t.analytics.Events().back().name1, "Level_3");
}

TEST_F(StatModuleTest, PlayTimeRoundsHalvesToEven) {
    struct Case {
        float seconds;
        int32_t whole;
    };
    // The halves are exact floats and thus real ties. Rounding them up would give 1 for 0.5, 3 for
    // 2.5 and 13 for 12.5, while 1.5 and 13.5 come out the same under both rules. The other values
    // go to the nearest whole number.
    for (const Case c : {Case{0.4f, 0}, Case{0.5f, 0}, Case{0.6f, 1}, Case{1.5f, 2}, Case{2.5f, 2}, Case{12.5f, 12},
                         Case{13.5f, 14}, Case{36.7f, 37}, Case{0, 0}})
        EXPECT_EQ(StatModule::RoundPlayTime(c.seconds), c.whole) << c.seconds;
}

TEST_F(StatModuleTest, TheTimerCountsOnlyFromStartToFinish) {
    t.LoadScene(kLevel);
    t.Frames(50, 0.1f); // five seconds before the start do not count
    Publish(GameMessage::Type::START_GAME);
    t.Frames(27, 0.5f); // 13.5 s
    Finish(false);
    t.Frames(20, 0.5f);
    // Nothing was stored, so the level is the default 1. The 13.5 s round to the even 14; with the
    // five seconds before the start it would be 18.5 s and PlayTime_18.
    EXPECT_EQ(t.analytics.Events().back(), Event(ProgressionStatus::Fail, "Level_1", "PlayTime_14"));
    EXPECT_FALSE(StatModule::Instance()->IsGameStart());
    // The finish stops the timer but does not clear it: the ten seconds of frames after it add
    // nothing, and the last play time stays readable.
    EXPECT_FLOAT_EQ(StatModule::Instance()->PlayTimer(), 13.5f);
}

TEST_F(StatModuleTest, TheFirstModuleSurvivesLoadsAndHearsEveryLevel) {
    t.LoadScene(kLevel);
    t.Frames(1);
    // Taken before the loop so that each later load can be checked against the same object. The
    // loop loads the scene three more times, and each load brings another StatModule that has to
    // give way to this one.
    StatModule* live = StatModule::Instance();
    ASSERT_NE(live, nullptr);
    for (int32_t level = 1; level <= 3; ++level) {
        t.settings.Set("Current level", level);
        t.LoadScene(kLevel);
        // Two frames, so that the module of the new scene has run its first frame and is gone
        // before the start is published.
        t.Frames(2);
        EXPECT_EQ(StatModule::Instance(), live);
        Publish(GameMessage::Type::START_GAME);
        Finish(true);
    }
    EXPECT_EQ(t.Scene().FindAllOfType<StatModule>().size(), 1u) << "duplicates are gone after their first frame";
    int initializes = 0, starts = 0;
    for (const auto& e : t.analytics.Events()) {
        initializes += e.kind == AnalyticsEvent::Kind::Initialize;
        starts += e.kind == AnalyticsEvent::Kind::Progression && e.status == ProgressionStatus::Start;
    }
    EXPECT_EQ(initializes, 1);
    EXPECT_EQ(starts, 3) << "one start per level, none from a duplicate";
    // No frame runs between the start and the finish in the loop, so the play time is 0.
    EXPECT_EQ(t.analytics.Events().back(), Event(ProgressionStatus::Complete, "Level_3", "PlayTime_0"));
}

TEST_F(StatModuleTest, ALaterModuleSendsNothingAndLeavesTheTimerAlone) {
    t.LoadScene(kLevel);
    t.Frames(1);
    Publish(GameMessage::Type::START_GAME);
    t.Frames(4, 0.5f);
    // A second module in the same frame as a start must not report it.
    ember::Ref<ember::GameObject> extra(t.Scene().CreateObject("Extra"));
    extra->AddComponent<StatModule>();
    t.Frames(1, 0.5f);
    // The Ref turns false once its object is destroyed, so it can be tested here where a plain
    // pointer would dangle.
    EXPECT_FALSE(extra) << "removed at the end of its first frame";
    t.Frames(3, 0.5f);
    Finish(true);
    // The three are the initialize event, the start and the completion. An event from the extra
    // module would make it four.
    EXPECT_EQ(t.analytics.Events().size(), 3u);
    // 4 + 1 + 3 frames of 0.5 s make 4 s. Had the extra module reset the timer when it started,
    // the result would be smaller.
    EXPECT_EQ(t.analytics.Events().back(), Event(ProgressionStatus::Complete, "Level_1", "PlayTime_4"));
}

TEST_F(StatModuleTest, ADuplicateStartingInTheFrameOfAStartReportsNothing) {
    t.LoadScene(kLevel);
    t.Frames(1);
    t.Scene().CreateObject("Extra").AddComponent<StatModule>();
    t.Frames(1); // its first frame: it initializes and is removed at the end
    ASSERT_EQ(t.Scene().FindAllOfType<StatModule>().size(), 1u);
    Publish(GameMessage::Type::START_GAME);
    // Initialize and start. A removed duplicate that was still subscribed would add a second
    // start.
    EXPECT_EQ(t.analytics.Events().size(), 2u);
}

TEST_F(StatModuleTest, ALevelWithoutSavedVariablesIsLoggedAndNotReported) {
    t.LoadScene(R"({ "name": "Bare", "objects": [
        { "name": "Stats", "components": [ { "type": "StatModule" } ] }, { "name": "Sender" } ] })");
    t.Frames(1);
    Publish(GameMessage::Type::START_GAME);
    Finish(false);
    EXPECT_THAT(t.analytics.Events(), ElementsAre(Init()));
    // Logged twice, once for the start and once for the finish, as each event looks for the saved
    // variables anew.
    EXPECT_EQ(InfoCount("Level Manager wasn't found by Stat Module. Probably the current scene is Transfer Scene"), 2);
    EXPECT_TRUE(t.log.Contains(ember::LogLevel::Error, "no VariablesSaver"));
}

TEST_F(StatModuleTest, AModuleBelowAParentIsKeptOnItsOwn) {
    t.LoadScene(R"({ "name": "Nested", "objects": [
        { "name": "Managers", "children": [ { "name": "Stats", "components": [ { "type": "StatModule" } ] } ] },
        { "name": "Flow", "components": [ { "type": "VariablesSaver" } ] } ] })");
    t.Frames(1);
    t.LoadScene(kLevel);
    t.Frames(2);
    ASSERT_NE(StatModule::Instance(), nullptr);
    // The module was created as Managers/Stats. A path without the parent shows that it now stands
    // at the root, where the unloading of the Managers object's scene does not take it along.
    EXPECT_EQ(StatModule::Instance()->Object().Path(), "Stats");
}

} // namespace
