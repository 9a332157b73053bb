/*
 * Feeds display frame times to the pacer and checks how many fixed game steps each one yields,
 * including the leftover time carried between calls and the limits on it.
 */
#include "render/FramePacer.hpp"

#include <gtest/gtest.h>

namespace emberlane::render {
namespace {

TEST(FramePacer, DisplayFramesTakeTheWholeStepsThatFit) {
    struct Case {
        const char* what;
        std::vector<double> frames;
        std::vector<int> steps;
    };
    // At 60 Hz the first 16.7 ms is short of 20 ms; the second makes 33.3, which runs one step and
    // carries 13.3. The 5 s gap is cut to 0.25 s, or 12 steps, and then capped at 8.
    const Case cases[] = {
        {"60 Hz display, 50 Hz game", {1 / 60.0, 1 / 60.0, 1 / 60.0, 1 / 60.0, 1 / 60.0, 1 / 60.0}, {0, 1, 1, 1, 1, 1}},
        {"30 Hz display", {1 / 30.0, 1 / 30.0, 1 / 30.0}, {1, 2, 2}},
        {"a long gap is clamped", {5.0}, {8}},
        {"a broken clock runs nothing", {-1.0, 0.0}, {0, 0}},
    };
    for (const Case& c : cases) {
        FramePacer p(0.02f, 0.25f, 8);
        for (std::size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(p.Advance(c.frames[i]), c.steps[i]) << c.what << " #" << i;
    }
}

TEST(FramePacer, TimeBeyondTheCapIsDroppedNotOwed) {
    FramePacer p(0.02f, 1.0f, 4);
    EXPECT_EQ(p.Advance(1.0), 4);
    EXPECT_EQ(p.Advance(0.0001), 0); // the 46 steps it could not run are gone
}

TEST(FramePacer, ResetForgetsAPartialStep) {
    FramePacer p(0.02f);
    EXPECT_EQ(p.Advance(0.015), 0);
    p.Reset();
    // Without the reset the two parts would add up to 30 ms and run a step here.
    EXPECT_EQ(p.Advance(0.015), 0);
    EXPECT_EQ(p.Advance(0.006), 1);
}

} // namespace
} // namespace emberlane::render
