#include "app/core/SimOptions.hpp"

#include "app/core/CommandLine.hpp"

#include <cstdint>
#include <stdexcept>

namespace emberlane {

const char* SimHelp() {
    return R"(emberlane sim: play a level headless and write what happened.

Usage: emberlane sim [options]

  --scene FILE       run this scene file (prefabs come from the asset folder)
  --start N          start from build index N of the build list (default 0, the
                     transfer scene, which then loads the level)
  --assets DIR       asset folder with build.json, prefabs/ and materials.json
                     (default: the game's own; also EMBERLANE_ASSETS)
  --seed N           seed of the game's random numbers (default 1)
  --dt SECONDS       fixed frame step (default 0.02)
  --seconds S        game time to run (default 10)
  --input SCRIPT     pointer and key script, one command a line:
                       <t> press <x> <y> | <t> move <x> <y> | <t> release
                       <t> tap <x> <y>   | <t> key <name>
                       <t> swipe left|right [distance] [duration]
                     x and y in viewport units (0..1, y up); '#' starts a comment
  --until-input-ends stop once the script's last event has played
  --trace FILE       write the trace as JSON lines ("-" for standard output):
                     messages, log lines, analytics, settings writes, scene loads,
                     haptics and per-frame probes such as the fire value
  --data DIR         folder for the stored settings (default: a fresh temporary
                     folder, so a run never touches a player's progress)
  --memory-settings  keep the settings in memory only
  --screen WxH       screen size in pixels (default 1080x1920)
  --help             this text

Exit status: 0 when the run completed, 2 for a bad argument, file or scene.
)";
}

SimOptions ParseSimOptions(const std::vector<std::string>& args, const std::string& defaultAssets) {
    SimOptions o;
    o.assets = defaultAssets;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + ": needs a value");
            return args[++i];
        };
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--scene") o.scene = value();
        else if (a == "--start") o.startIndex = ParseWhole<int>(a, value(), 0, 1000);
        else if (a == "--assets") o.assets = value();
        else if (a == "--seed") o.seed = ParseWhole<uint64_t>(a, value(), 0, UINT64_MAX);
        else if (a == "--dt") o.dt = ParseNumber(a, value(), 0.0001f, 1.0f);
        else if (a == "--seconds") o.seconds = ParseNumber(a, value(), 0, 36000);
        else if (a == "--input") o.input = value();
        else if (a == "--trace") o.trace = value();
        else if (a == "--data") o.dataDir = value();
        else if (a == "--memory-settings") o.memorySettings = true;
        else if (a == "--until-input-ends") o.stopWhenInputEnds = true;
        else if (a == "--screen") {
            const std::string& v = value();
            const auto x = v.find('x');
            if (x == std::string::npos) throw std::invalid_argument("--screen: expected WxH, got \"" + v + "\"");
            o.screenWidth = ParseNumber(a, v.substr(0, x), 16, 16384);
            o.screenHeight = ParseNumber(a, v.substr(x + 1), 16, 16384);
        } else {
            throw std::invalid_argument("unknown option \"" + a + "\" (emberlane sim --help)");
        }
    }
    return o;
}

} // namespace emberlane
