// The window's options exist only in builds with a window (the sanitizer build has none).
#ifdef EMBERLANE_HAS_WINDOW
#include "app/desktop/PlayOptions.hpp"

#include <gtest/gtest.h>

namespace emberlane {
namespace {

TEST(PlayOptions, ScreenshotRunsAndDataFolderAreRead) {
    const PlayOptions o = ParsePlayOptions({"--screenshot", "shot.png", "--frames", "120", "--data", "/tmp/d", "--seed",
                                            "9", "--size", "360x640", "--stats", "--dt", "0.01"},
                                           "assets");
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.seed, 9u);
    // The size is one argument, split at the x: "360x640" gives width 360 and height 640.
    EXPECT_EQ(o.width, 360);
    EXPECT_EQ(o.height, 640);
    EXPECT_TRUE(o.stats);
    EXPECT_FLOAT_EQ(o.dt, 0.01f);
    // No --assets is among the arguments, so the second parameter comes through as the default.
    EXPECT_EQ(o.assets, "assets");
    EXPECT_FALSE(ParsePlayOptions({}, "a").seed); // a fresh seed each run
}

TEST(PlayOptions, TheDefaultWindowFitsTheScreen) {
    struct Row {
        int workWidth, workHeight, width, height;
    };
    // 540 x 960 preferred; 64 pixels of the work area's height kept for the frame.
    for (const Row& r : {Row{1920, 1050, 540, 960}, Row{1366, 720, 369, 656}, Row{1280, 680, 346, 616},
                         Row{400, 2000, 400, 711}, Row{0, 0, 540, 960}}) {
        const WindowSize s = FitWindow(540, 960, r.workWidth, r.workHeight);
        EXPECT_EQ(s.width, r.width) << r.workWidth << "x" << r.workHeight;
        EXPECT_EQ(s.height, r.height) << r.workWidth << "x" << r.workHeight;
    }
    EXPECT_FALSE(ParsePlayOptions({}, "a").sizeGiven);
    EXPECT_TRUE(ParsePlayOptions({"--size", "360x640"}, "a").sizeGiven);
}

TEST(PlayOptions, BadArgumentsNameTheOption) {
    // Each pair holds the arguments and a piece of text the error has to contain, at least the
    // option's name.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--frames", "0"}, "--frames"},   {{"--frames"}, "--frames: needs a value"},
        {{"--size", "big"}, "--size"},     {{"--size", "10x10"}, "--size"},
        {{"--dt", "1"}, "--dt"},           {{"--seed", "-3"}, "--seed"},
        {{"--fullscreen"}, "--fullscreen"},
    };
    for (const auto& [args, fragment] : cases) {
        // Written out instead of EXPECT_THROW so that the message can be checked as well.
        // Arguments that are accepted reach ADD_FAILURE, which records the failure and lets the
        // remaining cases run.
        try {
            (void)ParsePlayOptions(args, "assets");
            ADD_FAILURE() << fragment << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace emberlane
#endif
