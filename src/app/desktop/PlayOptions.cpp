#include "app/desktop/PlayOptions.hpp"

#include "app/core/CommandLine.hpp"

#include <charconv>
#include <stdexcept>

namespace emberlane {

namespace {

float ParseStep(const std::string& text) {
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !(v >= 0.001f && v <= 0.1f))
        throw std::invalid_argument("--dt: expected seconds from 0.001 to 0.1, got \"" + text + "\"");
    return v;
}

} // namespace

const char* PlayHelp() {
    return R"(emberlane play: open the game window.

Usage: emberlane play [options]

  Swipe with the mouse (press, drag sideways, release) or the arrow keys; click or
  tap the start control to begin; N resets the saved progress (a debug key).

  --data DIR         folder of the saved progress (default: $XDG_DATA_HOME/emberlane,
                     else ~/.local/share/emberlane; also EMBERLANE_DATA)
  --assets DIR       asset folder (default: the game's own; also EMBERLANE_ASSETS)
  --scene FILE       start from this scene file instead of the build list
  --start N          start from build index N (default 0, the transfer scene)
  --seed N           seed of the game's random numbers (default: a new one each run)
  --input SCRIPT     play an input script (as `emberlane sim --input`) instead of the mouse
  --dt SECONDS       fixed simulation step (default 0.02); the display runs at its own rate
  --size WxH         window size (default 540x960)
  --frames N         close after N displayed frames; each then advances the game by
                     exactly one step, so a run is the same every time
  --screenshot FILE  write the last frame as a PNG (with --frames: for screenshots
                     under Xvfb)
  --stats            print draw calls and renderer frame times when the window closes
  --help             this text
)";
}

PlayOptions ParsePlayOptions(const std::vector<std::string>& args, const std::string& defaultAssets) {
    PlayOptions o;
    o.assets = defaultAssets;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + ": needs a value");
            return args[++i];
        };
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--data") o.dataDir = value();
        else if (a == "--assets") o.assets = value();
        else if (a == "--scene") o.scene = value();
        else if (a == "--start") o.startIndex = ParseWhole<int>(a, value(), 0, 1000);
        else if (a == "--seed") o.seed = ParseWhole<uint64_t>(a, value(), 0, UINT64_MAX);
        else if (a == "--input") o.input = value();
        else if (a == "--dt") o.dt = ParseStep(value());
        else if (a == "--frames") o.frames = ParseWhole<long>(a, value(), 1, 10'000'000);
        else if (a == "--screenshot") o.screenshot = value();
        else if (a == "--stats") o.stats = true;
        else if (a == "--size") {
            const std::string& v = value();
            const auto x = v.find('x');
            if (x == std::string::npos) throw std::invalid_argument("--size: expected WxH, got \"" + v + "\"");
            o.width = ParseWhole<int>(a, v.substr(0, x), 64, 8192);
            o.height = ParseWhole<int>(a, v.substr(x + 1), 64, 8192);
        } else {
            throw std::invalid_argument("unknown option \"" + a + "\" (emberlane play --help)");
        }
    }
    return o;
}

} // namespace emberlane
