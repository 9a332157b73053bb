#include "app/core/Cli.hpp"

#include "app/autoplay/AutoplayCommand.hpp"
#include "app/autoplay/LevelReport.hpp"
#include "app/core/LevelChecker.hpp"
#include "app/core/SimRunner.hpp"
#include "engine/platform/OutputFile.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef EMBERLANE_ASSETS
// A relative fallback, so it depends on the working directory.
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

// A message for one line: line breaks in it (a path can hold one) are shown escaped.
std::string OneLine(std::string text) {
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos;) text.replace(at, 1, "\\n");
    return text;
}

std::string DefaultAssets() {
    // A variable that is set but empty counts as unset. The quoted name is the environment
    // variable; the bare one below is the macro.
    if (const char* env = std::getenv("EMBERLANE_ASSETS"); env && *env) return env;
    return EMBERLANE_ASSETS;
}

} // namespace

namespace {

int RunCommand(std::vector<std::string> args, const std::string& program);

} // namespace

int RunCli(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string command = args.empty() ? std::string("emberlane") : "emberlane " + args[0];
    int status = 2;
    // The command's edge: whatever a command did not handle itself (a filesystem
    // error on a path it was given, memory running out) is one line and status 2, never
    // an abort.
    try {
        status = RunCommand(std::move(args), argc > 0 && argv[0] && *argv[0] ? argv[0] : "emberlane");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", command.c_str(), OneLine(e.what()).c_str());
        return 2;
    }
    // Whatever went to standard output must have arrived (`emberlane sim --help > /dev/full`
    // fails); a command that failed already said why, once.
    if (const std::string error = ember::FinishStandardOutput(); !error.empty() && status != 2) {
        std::fprintf(stderr, "%s: %s\n", command.c_str(), error.c_str());
        return 2;
    }
    return status;
}

namespace {

int RunCommand(std::vector<std::string> args, const std::string& program) {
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
    if (command == "autoplay") return RunAutoplay(args, DefaultAssets(), program);
    const auto has = [&](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
    if (command == "check" && has("--play") && !has("--help") && !has("-h"))
        return RunLevelReport(args, DefaultAssets());
    if (command == "check") return RunCheck(args, DefaultAssets());
    std::fprintf(stderr, "emberlane: unknown command \"%s\" (emberlane --help)\n", command.c_str());
    return 2;
}

} // namespace

} // namespace emberlane
