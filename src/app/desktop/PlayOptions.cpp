/*
 * Turns the arguments of the play command into one PlayOptions and works out a window size that
 * fits the screen. ParsePlayOptions walks the arguments once with an OptionReader, offering each
 * option to the shared ReadRunOption before its own chain. Rules about options that exclude each
 * other are applied after the walk, so their order on the command line does not matter. FitWindow
 * is separate arithmetic that keeps no state.
 */
#include "app/desktop/PlayOptions.hpp"

#include "app/core/CommandLine.hpp"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace emberlane {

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
  --replay FILE      watch a replay or a bug report (as `emberlane sim --replay`)
  --record FILE      save the run's replay here when the window closes (default:
                     last-run.emberreplay in the data folder)
  --dt SECONDS       fixed simulation step (default 0.02); the display runs at its own rate
  --size WxH         window size (default 540x960, or smaller with the same shape to
                     fit the screen it opens on)
  --frames N         close after N displayed frames; each then advances the game by
                     exactly one step, so a run is the same every time
  --screenshot FILE  write the last frame as a PNG (with --frames: for screenshots
                     under Xvfb)
  --stats            print draw calls and renderer frame times when the window closes
  --help             this text
)";
}

WindowSize FitWindow(int preferredWidth, int preferredHeight, int workWidth, int workHeight) {
    if (workWidth <= 0 || workHeight <= 0 || preferredWidth <= 0 || preferredHeight <= 0)
        return {preferredWidth, preferredHeight};
    // Room for the title bar and the window's frame, which the work area still includes.
    constexpr int kDecoration = 64;
    const double room = std::max(1, workHeight - kDecoration);
    // The smallest of the three ratios wins, and the 1.0 means a window is shrunk but never
    // enlarged. For 540x960 on a 1920x784 work area, room is 720, so k is 720 / 960 = 0.75 and the
    // window becomes 405x720.
    const double k = std::min({1.0, room / preferredHeight, static_cast<double>(workWidth) / preferredWidth});
    return {std::max(1, static_cast<int>(preferredWidth * k)), std::max(1, static_cast<int>(preferredHeight * k))};
}

PlayOptions ParsePlayOptions(const std::vector<std::string>& args, const std::string& defaultAssets) {
    PlayOptions o;
    o.assets = defaultAssets;
    OptionReader r(args, "emberlane play");
    std::vector<std::string> given;
    while (r.Next()) {
        // Noted before any branch handles it, so options taken by ReadRunOption are in the list
        // too.
        given.push_back(r.Name());
        if (ReadRunOption(r, o)) continue;
        // Help only sets a flag: the arguments after it are still parsed.
        if (r.Is("--help") || r.Is("-h")) o.help = true;
        else if (r.Is("--data")) o.dataDir = r.Value();
        else if (r.Is("--input")) o.input = r.Value();
        else if (r.Is("--replay")) o.replay = r.Value();
        else if (r.Is("--record")) o.record = r.Value();
        else if (r.Is("--dt")) o.dt = r.Number(0.001f, 0.1f);
        else if (r.Is("--frames")) o.frames = r.Whole<long>(1, 10'000'000);
        else if (r.Is("--screenshot")) o.screenshot = r.Value();
        else if (r.Is("--stats")) o.stats = true;
        else if (r.Is("--size")) {
            // sizeGiven is kept apart because an explicit 540x960 could not be told from the
            // defaults.
            std::tie(o.width, o.height) = r.Size<int>(64, 8192);
            o.sizeGiven = true;
        }
        else r.Unknown();
    }
    // The names are checked rather than the values, since --dt 0.02 or --start 0 leaves the same
    // value as not giving the option.
    if (o.replay) {
        // What a replay holds itself is not for the command line to change.
        for (const char* own : {"--scene", "--start", "--seed", "--dt", "--input", "--record"})
            if (std::find(given.begin(), given.end(), own) != given.end())
                throw std::invalid_argument(std::string(own) + ": not with --replay, which brings its own");
    }
    r.RefuseTogether("--scene", "--start");
    return o;
}

} // namespace emberlane
