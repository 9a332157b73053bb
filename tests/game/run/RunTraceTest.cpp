// The run's trace records: the logical lane after each shift attempt, knock-backs,
// hops and the run speed, as a designer reads them.
#include "app/core/Trace.hpp"
#include "game/run/RunFixture.hpp"

#include <gmock/gmock.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace emberlane;
using emberlane::test::RunSceneOptions;
using emberlane::test::RunWorld;
using ::testing::HasSubstr;

namespace emberlane {
// Declared by hand, so the parameters and the namespace must match the definition; a mismatch
// shows up only when linking.
void AddRunTraceProbes(Trace& trace, ember::Engine& engine);
}

namespace {

// Returns the records of one kind in the order written, rereading the file from its start on each
// call. The tag includes the closing quote, so a kind that merely begins with the same letters
// does not match.
std::vector<std::string> Lines(std::FILE* f, const char* kind) {
    // C requires a flush or a reposition between writing a stream and reading it.
    std::fflush(f);
    std::rewind(f);
    std::vector<std::string> out;
    char buf[1024];
    const std::string tag = std::string("\"kind\":\"") + kind + "\"";
    // A record longer than 1023 characters would arrive in pieces, and only the piece holding the
    // tag would be kept. Reading on to the end of the file also lets the trace write again
    // afterwards.
    while (std::fgets(buf, sizeof buf, f))
        if (std::string line(buf); line.find(tag) != std::string::npos) out.push_back(line);
    return out;
}

TEST(RunTraceTest, ShiftAttemptsKnockBacksHopsAndSpeedAreRecorded) {
    RunSceneOptions o;
    o.lockRight = true;
    RunWorld w(o);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        // The inner block ends the trace before the file is closed and before the hooks are
        // checked.
        Trace trace(w.t.Get(), f);
        AddRunTraceProbes(trace, w.t.Get());
        w.Swipe(0.3f);  // locked
        w.Swipe(-0.3f); // accepted
        // Twelve frames let the hop to lane 0 land, so its second record exists before the
        // knock-back.
        for (int i = 0; i < 12; ++i) {
            w.t.Frames(1);
            trace.EndFrame();
        }
        w.Publish<FireMessage>("Rock", FireMessage::Type::DECREASE_FIRE, ember::Payload::Float(0.2f));
        w.Publish<FireMessage>("Keeper", FireMessage::Type::RAGE_START);
        w.t.Frames(1);
        trace.EndFrame();

        const auto lanes = Lines(f, "lane");
        ASSERT_EQ(lanes.size(), 3u);
        EXPECT_THAT(lanes[0], HasSubstr(R"("cause":"swipe","delta":0.300000012,"from":1,"lane":1,"accepted":false,"refused":"locked")"));
        // The closing brace in the pattern shows that an accepted shift carries no refusal field.
        EXPECT_THAT(lanes[1], HasSubstr(R"("cause":"swipe","delta":-0.300000012,"from":1,"lane":0,"accepted":true})"));
        // From lane 0 the knock-back goes right, into the locked side, and is refused.
        EXPECT_THAT(lanes[2], HasSubstr(R"("cause":"knockback","delta":1,"from":0,"lane":0,"accepted":false,"refused":"locked")"));
        const auto knocks = Lines(f, "knockback");
        ASSERT_EQ(knocks.size(), 1u);
        // The knock-back is recorded with its intended side even though the shift was refused. No
        // draw stands between lane and side, as an outer lane has only one way to go.
        EXPECT_THAT(knocks[0], HasSubstr(R"("lane":0,"side":"right"})"));
        const auto hops = Lines(f, "hop");
        ASSERT_EQ(hops.size(), 2u);
        EXPECT_THAT(hops[0], HasSubstr(R"("phase":"start","flame":"Lane1/Flame","target":"Lane0")"));
        EXPECT_THAT(hops[1], HasSubstr(R"("phase":"land","flame":"Lane1/Flame","target":"Lane0")"));
        const auto speeds = Lines(f, "speed");
        // Thirteen frames were ended but only two speeds appear: a record is written when the
        // value changes, here from 1.5 to 3 with the rage.
        ASSERT_EQ(speeds.size(), 2u);
        EXPECT_THAT(speeds[0], HasSubstr(R"("value":1.5)"));
        EXPECT_THAT(speeds[1], HasSubstr(R"("value":3)"));
    }
    // The hooks go with the trace.
    EXPECT_FALSE(Positioneer::shiftObserver);
    EXPECT_FALSE(Positioneer::knockBackObserver);
    EXPECT_FALSE(Following::hopObserver);
    // A hook left behind would be called here with its trace already destroyed.
    w.Swipe(0.3f);
    std::fclose(f);
}

TEST(RunTraceTest, TheMiddleLaneKnockBackShowsItsDraw) {
    RunWorld w;
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        Trace trace(w.t.Get(), f);
        AddRunTraceProbes(trace, w.t.Get());
        w.Publish<FireMessage>("Rock", FireMessage::Type::DECREASE_FIRE, ember::Payload::Float(0.2f));
        const auto knocks = Lines(f, "knockback");
        ASSERT_EQ(knocks.size(), 1u);
        // Both sides are open from lane 1, so a draw decides. Only its presence is checked, not
        // its value.
        EXPECT_THAT(knocks[0], HasSubstr(R"("lane":1,"r":)"));
    }
    std::fclose(f);
}

} // namespace
