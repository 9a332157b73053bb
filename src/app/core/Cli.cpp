#include "app/core/Cli.hpp"

#include "app/autoplay/AutoplayCommand.hpp"
#include "app/autoplay/LevelReport.hpp"
#include "app/core/LevelChecker.hpp"
#include "app/core/SimRunner.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef EMBERLANE_ASSETS
#define EMBERLANE_ASSETS "assets"
#endif

namespace emberlane {

// Provided by the window front end when it is built in; see app/desktop.
int RunPlay(const std::vector<std::string>& args, const std::string& assets);

namespace {

const char* kUsage = R"(emberlane: a lane runner with a living flame.

  emberlane play [options]   open the game window (emberlane play --help)
  emberlane sim [options]    play a level headless and write a trace (emberlane sim --help)
  emberlane check [SCENE...] load scenes as the game does and list every problem
  emberlane check --play     play every level with the autopilot and print the level report
  emberlane autoplay [opts]  the autopilot plays a level and writes its input script
                             (emberlane autoplay --help)
)";

std::string DefaultAssets() {
    if (const char* env = std::getenv("EMBERLANE_ASSETS"); env && *env) return env;
    return EMBERLANE_ASSETS;
}

} // namespace

int RunCli(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "sim") {
        SimOptions options;
        try {
            options = ParseSimOptions(args, DefaultAssets());
        } catch (const std::invalid_argument& e) {
            std::fprintf(stderr, "emberlane sim: %s\n", e.what());
            return 2;
        }
        if (options.help) {
            std::fputs(SimHelp(), stdout);
            return 0;
        }
        return RunSim(options);
    }
    if (command == "play") return RunPlay(args, DefaultAssets());
    if (command == "autoplay") return RunAutoplay(args, DefaultAssets(), argc > 0 && argv[0] && *argv[0] ? argv[0] : "emberlane");
    const auto has = [&](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
    if (command == "check" && has("--play") && !has("--help") && !has("-h"))
        return RunLevelReport(args, DefaultAssets());
    if (command == "check") return RunCheck(args, DefaultAssets());
    std::fprintf(stderr, "emberlane: unknown command \"%s\" (emberlane --help)\n", command.c_str());
    return 2;
}

} // namespace emberlane
