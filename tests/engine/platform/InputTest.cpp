/*
 * Checks how pointer and key input becomes one state per frame, whether it comes from direct calls
 * or from a text script replayed by time. Calls and script events show up in that state after a
 * Sample, so the tests sample first and read afterwards. Script text is parsed into a time-ordered
 * list of events, which ScriptedInput then works through as the sampled time advances. Small
 * helpers turn pointer states and event lists into short strings, so a whole sequence is compared
 * at once and a mismatch shows where it went off.
 */
#include "engine/platform/Input.hpp"
#include "engine/platform/InputScript.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ember {
namespace {

// What a frame shows, written compactly: "P" pressed, "H" held, "R" released,
// then the pointer x; "-" for an idle pointer.
std::string Describe(const PointerState& p) {
    // The press frame reads "PH" because pressed and held are both set in it, while a release
    // frame has R alone. An idle pointer returns before x is written, so its position is not
    // compared, and y is left out of the text.
    std::string s;
    if (p.pressed) s += 'P';
    if (p.held) s += 'H';
    if (p.released) s += 'R';
    if (s.empty()) return "-";
    char x[16];
    std::snprintf(x, sizeof x, "%.2f", static_cast<double>(p.x));
    return s + " " + x;
}

TEST(ManualInput, FrameRules) {
    using Step = std::function<void(ManualInput&)>;
    // The closures copy x because they run long after this call has returned. A release takes no
    // position, so it can be a Step directly.
    const auto press = [](float x) { return [x](ManualInput& in) { in.Press(x, 0.5f); }; };
    const auto move = [](float x) { return [x](ManualInput& in) { in.Move(x, 0.5f); }; };
    const Step release = [](ManualInput& in) { in.Release(); };
    struct Case {
        std::string name;
        // An empty list is a frame without calls. It still matters, since work held back from an
        // earlier frame comes out there; expected has one entry per frame.
        std::vector<std::vector<Step>> frames;  // calls made before each Sample
        std::vector<std::string> expected;
    };
    // Calls made too close together are spread over frames, so no edge is lost. In the flick case
    // all four calls come before the first Sample: frame 1 shows the press at 0.20, frame 2 folds
    // both moves into 0.50, and frame 3 releases at 0.50.
    const std::vector<Case> cases{
        {"press, hold, move, release",
         {{press(0.2f)}, {}, {move(0.4f)}, {release}, {}},
         {"PH 0.20", "H 0.20", "H 0.40", "R 0.40", "-"}},
        {"press and release in one frame are both seen",
         {{press(0.2f), release}, {}, {}},
         {"PH 0.20", "R 0.20", "-"}},
        {"release and press in one frame are both seen",
         {{press(0.2f)}, {release, press(0.7f)}, {}, {}},
         {"PH 0.20", "R 0.20", "PH 0.70", "H 0.70"}},
        {"moves in the press frame wait for the next frame",
         {{press(0.2f), move(0.3f)}, {}},
         {"PH 0.20", "H 0.30"}},
        {"a flick within one frame: press, held with the travel, release",
         {{press(0.2f), move(0.3f), move(0.5f), release}, {}, {}, {}},
         {"PH 0.20", "H 0.50", "R 0.50", "-"}},
        {"a release waits for the frame after the last move",
         {{press(0.2f)}, {move(0.4f), release}, {}},
         {"PH 0.20", "H 0.40", "R 0.40"}},
        {"a move to where the pointer is does not hold back the release",
         {{press(0.2f)}, {move(0.2f), release}, {}},
         {"PH 0.20", "R 0.20", "-"}},
        {"two flicks within one frame each keep their three frames",
         {{press(0.2f), move(0.6f), release, press(0.8f), move(0.4f), release}, {}, {}, {}, {}, {}, {}},
         {"PH 0.20", "H 0.60", "R 0.60", "PH 0.80", "H 0.40", "R 0.40", "-"}},
        {"a second press while held only moves",
         {{press(0.2f)}, {press(0.6f)}},
         {"PH 0.20", "H 0.60"}},
        {"a release without a press does nothing",
         {{release}, {}},
         {"-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new input per case keeps a held pointer or waiting calls from leaking into the next
        // one.
        ManualInput input;
        std::vector<std::string> seen;
        for (const auto& frame : c.frames) {
            for (const Step& step : frame) step(input);
            // The time stays 0.0 throughout, yet the frames advance: what counts here is the
            // number of Sample calls.
            input.Sample(0.0);
            seen.push_back(Describe(input.Pointer()));
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(ManualInput, KeyIsDownForOneFrame) {
    ManualInput input;
    input.PressKey(Key::N);
    input.Sample(0.0);
    EXPECT_TRUE(input.KeyDown(Key::N));
    EXPECT_FALSE(input.KeyDown(Key::Space));
    // Nothing lifts the key; the next Sample alone clears it.
    input.Sample(0.0);
    EXPECT_FALSE(input.KeyDown(Key::N));
    EXPECT_EQ(KeyFromName("escape"), Key::Escape);
    EXPECT_EQ(KeyFromName("Q"), std::nullopt);
}

// The lookup relies on press, move, release and key being numbered 0 to 3 in that order.
// Reordering the kinds changes the letters, and a further kind has none.
std::string Kinds(const std::vector<InputEvent>& events) {
    std::string s;
    for (const InputEvent& e : events) s += "PMRK"[static_cast<int>(e.kind)];
    return s;
}

TEST(InputScript, ParsesLinesInTimeOrder) {
    const std::vector<InputEvent> events = ParseInputScript(
        "# a comment line\n"
        "0.5 tap 0.25 0.75   # trailing comment\r\n"
        "\n"
        "1 press 0.1 0.2\n"
        "1 move 0.3 0.2\n"
        "1.5 release\n"
        "2.0 key n\n",
        "t.txt");
    ASSERT_EQ(Kinds(events), "PRPMRK");
    EXPECT_EQ(events[0].time, 0.5);
    EXPECT_EQ(events[0].x, 0.25f);
    EXPECT_EQ(events[0].y, 0.75f);
    EXPECT_EQ(events[0].line, 2);
    // The release carries the same time as its press, and nextFrame is what moves it to the
    // following frame. A release written as its own line leaves the flag unset.
    EXPECT_TRUE(events[1].nextFrame) << "a tap's release";
    EXPECT_EQ(events[1].time, 0.5);
    EXPECT_EQ(events[3].x, 0.3f);
    EXPECT_FALSE(events[4].nextFrame);
    EXPECT_EQ(events[5].key, Key::N);
    EXPECT_EQ(events[5].line, 7);
    // A swipe's moves still interleave with a later line that starts while it runs.
    EXPECT_EQ(Kinds(ParseInputScript("1 swipe left 0.3 1\n1.5 key n\n", "t.txt")), "PMMMMMKMMMMMR");
}

TEST(InputScript, SwipeExpandsToPressMovesRelease) {
    // Distance comes first, then duration. The swipe starts at 0.5 and its tenth move ends at 0.5
    // - 0.3 = 0.2; the release shares that move's time, 1 + 0.2 = 1.2.
    const std::vector<InputEvent> swipe = ParseInputScript("1 swipe left 0.3 0.2\n", "t.txt");
    ASSERT_EQ(Kinds(swipe), "PMMMMMMMMMMR");
    EXPECT_EQ(swipe.front().x, 0.5f);
    EXPECT_FLOAT_EQ(swipe[10].x, 0.2f);
    EXPECT_DOUBLE_EQ(swipe.back().time, 1.2);
    EXPECT_TRUE(swipe.back().nextFrame);
    // Named options may come in either order and give the same events as the positional form.
    EXPECT_EQ(ParseInputScript("1 swipe left duration=0.2 distance=0.3", "t.txt"), swipe);
    // With nothing given, the distance is 0.2 (0.5 to 0.7) and the duration 0.1.
    const std::vector<InputEvent> byDefault = ParseInputScript("0 swipe right", "t.txt");
    EXPECT_FLOAT_EQ(byDefault[10].x, 0.7f);
    EXPECT_DOUBLE_EQ(byDefault.back().time, 0.1);
}

TEST(InputScript, ErrorsNameFileLineAndProblem) {
    // The spellings nan and 0x1 are here because strtod would accept both. A swipe's distance
    // stops at 0.5 because it starts in the middle of the 0..1 range.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"0.5 jump", "t.txt:1: unknown command 'jump'"},
        {"# c\n\nabc press 0.1 0.1", "t.txt:3: bad number 'abc' for time"},
        {"1", "t.txt:1: expected '<time> <command> ...'"},
        {"-1 release", "t.txt:1: time must not be negative"},
        {"1 press 0.1", "t.txt:1: expected '<time> press <x> <y>'"},
        {"1 tap 0.1 1.5", "t.txt:1: y must be within 0..1"},
        {"1 move nan 0.5", "t.txt:1: bad number 'nan' for x"},
        {"1 move 0x1 0.5", "t.txt:1: bad number '0x1' for x"},
        {"1 release now", "t.txt:1: expected '<time> release'"},
        {"1 key Q", "t.txt:1: unknown key 'Q'"},
        {"1 swipe up", "t.txt:1: swipe direction must be left or right"},
        {"1 swipe left 0.9", "t.txt:1: swipe distance must be within 0..0.5"},
        {"1 swipe left 0.1 -1", "t.txt:1: swipe duration must not be negative"},
        {"1 swipe left speed=2", "t.txt:1: unknown swipe option 'speed'"},
        {"1 swipe left distance=0.1 distance=0.2", "t.txt:1: swipe distance given twice"},
        {"1 swipe left 0.1 0.2 0.3", "t.txt:1: expected '<time> swipe"},
        {"1 call Saver", "t.txt:1: expected '<time> call <path> <Operation>'"},
        // A script reads top to bottom as the run goes: a line earlier than the one above
        // it is a slip, not an intent.
        {"1 release\n# c\n0.5 press 0.1 0.1", "t.txt:3: time 0.5 is earlier than 1 on line 1; lines must be in time order"},
        {"0.2 tap 0.1 0.1\n2 key N\n1.999 release", "t.txt:3: time 1.999 is earlier than 2 on line 2"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseInputScript(text, "t.txt");
            ADD_FAILURE() << "no error for: " << text;
        } catch (const InputScriptError& e) {
            // rfind with position 0 matches only at the start, so an expected text may be just the
            // beginning of a longer message, as in the swipe usage case.
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    }
    EXPECT_THROW(LoadInputScript("/nonexistent/script.txt"), InputScriptError);
}

// A call line names the object by its scene path (spaces and all) and the operation;
// the scripted input hands it over at its time and never turns it into pointer input.
TEST(InputScript, ACallLineIsHandedOverAtItsTime) {
    ScriptedInput input(ParseInputScript("0.1 call Cameras/Main Camera Shake\n", "t.txt"));
    std::vector<std::string> calls;
    // The bars show where the line was split: the last word is the operation and everything before
    // it, spaces included, is the path.
    input.SetCallHandler([&](const InputEvent& e) { calls.push_back(e.path + "|" + e.operation + "|" + std::to_string(e.line)); });
    input.Sample(0.05);
    EXPECT_TRUE(calls.empty());
    // An event is due as soon as the sampled time equals its own.
    input.Sample(0.1);
    EXPECT_EQ(calls, std::vector<std::string>{"Cameras/Main Camera|Shake|1"});
    EXPECT_FALSE(input.Pointer().held);
    EXPECT_TRUE(input.Finished());
}

// Runs a script at 60 frames per second and describes each frame.
std::vector<std::string> Play(std::string_view script, int frameCount) {
    ScriptedInput input(ParseInputScript(script, "t.txt"));
    std::vector<std::string> frames;
    double time = 0.0;
    for (int i = 0; i < frameCount; ++i) {
        input.Sample(time);
        frames.push_back(Describe(input.Pointer()) + (input.KeyDown(Key::N) ? " N" : ""));
        // The step is a float widened to double, slightly more than 1/60. Three steps therefore
        // add up to just over 0.05, and an event at 0.05 is due on the fourth frame.
        time += static_cast<double>(1.0f / 60.0f);
    }
    return frames;
}

TEST(ScriptedInput, TapPressesAndReleasesOnConsecutiveFrames) {
    // The key has the tap's time but stands behind the tap's release in the list. That release
    // waits for the next frame and holds the key back with it, so N shows on the fifth frame.
    EXPECT_EQ(Play("0.05 tap 0.25 0.5\n0.05 key N", 6),
              (std::vector<std::string>{"-", "-", "-", "PH 0.25", "R 0.25 N", "-"}));
}

TEST(ScriptedInput, SwipeIsHeldWhileItMovesAndReleasedAfterTheLastMove) {
    const std::vector<std::string> frames = Play("0 swipe right 0.2 0.05", 8);
    // The moves are 0.005 s and 0.02 apart. The second frame, at about 0.0167, has passed three of
    // them (0.56), the third has passed six (0.62), and the fourth all ten (0.70).
    EXPECT_EQ(frames, (std::vector<std::string>{"PH 0.50", "H 0.56", "H 0.62", "H 0.70", "R 0.70", "-", "-", "-"}));
    ScriptedInput input(ParseInputScript("0 swipe right 0.2 0.05", "t.txt"));
    for (double t = 0.0; !input.Finished(); t += 1.0 / 60.0) input.Sample(t);
    // EndTime is the time of the script's last event, not of the later frame in which the
    // held-back release appeared.
    EXPECT_DOUBLE_EQ(input.EndTime(), 0.05);
}

}  // namespace
}  // namespace ember
