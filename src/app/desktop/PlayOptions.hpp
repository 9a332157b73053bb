#pragma once
// Options of `emberlane play`, parsed from the command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emberlane {

struct PlayOptions {
    std::string assets;
    std::optional<std::string> dataDir;    // default: the per-user data folder
    std::optional<std::string> scene;      // a scene file instead of the build list
    int startIndex = 0;
    std::optional<uint64_t> seed;          // default: a fresh one each run
    std::optional<std::string> input;      // an input script instead of the mouse
    std::optional<std::string> replay;     // a replay (or bug report) to watch
    std::optional<std::string> record;     // where to save the run's replay
    float dt = 1.0f / 50.0f;               // the fixed simulation step
    int width = 540, height = 960;         // window size in screen units
    bool sizeGiven = false;                // --size: else the window fits the screen
    std::optional<long> frames;            // stop after this many display frames
    std::optional<std::string> screenshot; // PNG of the last frame
    bool stats = false;                    // print draw calls and frame times at exit
    bool help = false;
};

// The default window on a screen whose work area (without panels and docks) is
// workWidth x workHeight: the preferred portrait size, or smaller with the same shape so
// that it fits with room for the title bar. Nonsense areas give the preferred size.
struct WindowSize {
    int width, height;
};
WindowSize FitWindow(int preferredWidth, int preferredHeight, int workWidth, int workHeight);

// Throws std::invalid_argument with a one-line message naming the bad option.
PlayOptions ParsePlayOptions(const std::vector<std::string>& args, const std::string& defaultAssets);
const char* PlayHelp();

} // namespace emberlane
