/*
 * Turns the command line into a LevelRunSetup, opens the output files, then plays either one level
 * through PlayLevel or the whole game through PlayGame. The single-level path goes on to rebuild
 * two command lines from the setup and the run's result, one that repeats the play and one that
 * replays its script, and puts them in the script's header and the printed report. Steps that fail
 * leave through Fail with status 2, which keeps status 1 for a level that was played but not won.
 */
#include "app/autoplay/AutoplayCommand.hpp"

#include "app/autoplay/GameRun.hpp"
#include "app/autoplay/LevelRun.hpp"
#include "app/replay/ReplayFile.hpp"
#include "app/core/CommandLine.hpp"
#include "engine/platform/OutputFile.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace emberlane {

// The pace quoted near the end repeats the defaults of Autopilot::Options and has to change with
// them: reaction 0.35, swipeGap 0.25, and tapGap 0.2, which is 1 / 0.2 = five taps a second.
const char* AutoplayHelp() {
    return R"(emberlane autoplay: the autopilot plays a level headless, through the pointer.

Usage: emberlane autoplay (--scene FILE | --level N) [options]

  --scene FILE     play this scene file (prefabs come from the asset folder)
  --level N        play build index N of the build list (default 1)
  --assets DIR     asset folder (default: the game's own; also EMBERLANE_ASSETS)
  --seed N         seed of the game's random numbers (default 1)
  --dt SECONDS     fixed frame step (default 0.02)
  --seconds S      give up after this much game time (default 300)
  --script FILE    write the input script it played ("-" for standard output)
  --trace FILE     write the trace of the run as JSON lines
  --no-swipes      tap to start (and play the finish) but never swipe
  --prompts-only   swipe only the way a tutorial prompt asks, as a player who
                   waits to be told
  --game FILE      play the whole game in one run instead: from the transfer scene
                   through every level, tapping Next on each win screen; write the
                   run as a replay (emberlane sim --replay FILE plays it)
  --help           this text

It plays like a person: it decides about an object at least 0.35 s before reaching it,
swipes at least 0.25 s apart and taps the finish no faster than five times a second.
It prints the outcome and the replay command: `emberlane sim` with the same scene,
seed, step and seconds, --memory-settings and --input SCRIPT; add --trace FILE to it
for the run's trace, byte for byte what --trace writes here. The script starts with
two comment lines: how it was played (every option that shaped the run) and that
replay command.
Exit status: 0 when the level was won, 1 when not, 2 for a bad argument or scene.
)";
}

namespace {

// Hands back the exit status, so a caller can report and leave in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "emberlane autoplay: %s\n", message.c_str());
    return 2;
}

} // namespace

// Works in a fixed order: read all options, open the outputs, play, finish the trace, write the
// script, print the report. The trace is finished before the outcome is looked at, so a write
// error on it is reported even when the level was won.
int RunAutoplay(const std::vector<std::string>& args, const std::string& assets, const std::string& program) {
    LevelRunSetup setup;
    setup.assets = assets;
    std::optional<std::string> scriptFile, traceFile, gameFile;
    bool assetsGiven = false;
    try {
        OptionReader r(args, "emberlane autoplay");
        while (r.Next()) {
            if (r.Is("--help") || r.Is("-h")) {
                // Help ends the command at once: options after it are not read, and nothing has
                // been opened or played yet.
                std::fputs(AutoplayHelp(), stdout);
                return 0;
            } else if (r.Is("--scene")) setup.scene = r.Value();
            else if (r.Is("--level")) setup.buildIndex = r.Whole<int>(1, 1000);
            else if (r.Is("--assets")) {
                setup.assets = r.Value();
                // Remembered apart from the folder itself, because the printed commands name the
                // folder only when the user did.
                assetsGiven = true;
            }
            else if (r.Is("--seed")) setup.seed = r.Whole<uint64_t>(0, UINT64_MAX);
            else if (r.Is("--dt")) setup.dt = r.Number(0.001f, 0.1f);
            else if (r.Is("--seconds")) setup.maxSeconds = r.Number(1, 3600);
            else if (r.Is("--script")) scriptFile = r.Value();
            else if (r.Is("--trace")) traceFile = r.Value();
            else if (r.Is("--no-swipes")) setup.pilot.swipes = false;
            else if (r.Is("--prompts-only")) setup.pilot.ownSwipes = false;
            else if (r.Is("--game")) gameFile = r.Value();
            else r.Unknown();
        }
        // Can only be judged once the whole line has been read, since the two options may come in
        // either order.
        r.RefuseTogether("--scene", "--level");
    } catch (const std::invalid_argument& e) {
        return Fail(e.what());
    }

    // Both outputs are opened before the level is played, so a path that cannot take
    // them fails at once rather than after minutes of play.
    std::unique_ptr<ember::OutputFile> trace, script;
    std::string error;
    // Opens the file only when the option was given; a null result means it could not be opened,
    // and the reason is then in `error`.
    if (traceFile && !(trace = ember::OutputFile::Open(*traceFile, &error))) return Fail("--trace: " + error);
    if (scriptFile && !(script = ember::OutputFile::Open(*scriptFile, &error))) return Fail("--script: " + error);
    // The setup only borrows this stream, so `trace` has to stay alive until the play is over and
    // Finish has been called on it.
    if (trace) setup.trace = trace->Stream();
    if (gameFile) {
        const GameRunResult game = PlayGame(setup);
        if (trace)
            if (error = trace->Finish(); !error.empty()) return Fail("--trace: " + error);
        std::printf("won %d of %d levels in one run\n", game.levelsWon, game.levels);
        if (!game.replay) return Fail("--game: the run is too long to keep as a replay");
        // Saved before the run's own error is looked at, so a game that stopped at a lost level
        // still leaves its replay on disk.
        if (const auto failed = SaveReplayFile(*gameFile, *game.replay)) return Fail("--game: " + *failed);
        if (!game.error.empty()) return Fail(game.error);
        return game.levelsWon == game.levels ? 0 : 1;
    }
    const LevelRunResult run = PlayLevel(setup);
    if (trace)
        if (error = trace->Finish(); !error.empty()) return Fail("--trace: " + error);
    // Failed means the run itself broke down, so there is nothing to report. The other outcomes go
    // on to the script and the report.
    if (run.outcome == LevelRunResult::Outcome::Failed) return Fail(run.error);

    // Shortest text that reads back as the same float, so the replay steps alike.
    // (Emscripten's standard library has no to_chars for floats, so precision is searched.)
    const auto number = [](float v) {
        char text[32];
        // Nine significant digits are enough to tell any two floats apart, so even when no pass
        // breaks out, the last text reads back as the same value. 0.02 is done at one digit; 20
        // gives "2e+01" at one digit, which is refused for its exponent, and "20" at two.
        for (int digits = 1; digits <= 9; ++digits) {
            std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
            // Plain digits, as to_chars writes the numbers a run has ("20", not "2e+01").
            if (std::strtof(text, nullptr) == v && !std::strchr(text, 'e')) break;
        }
        return std::string(text);
    };
    const std::string seed = " --seed " + std::to_string(setup.seed);
    const std::string assetsOption = assetsGiven ? " --assets " + setup.assets : "";
    // Built from the setup rather than from the typed arguments, so defaults the user left out are
    // spelled out too, such as the build index and the seed.
    const std::string played = program + " autoplay" + assetsOption +
                               (setup.scene ? " --scene " + *setup.scene : " --level " + std::to_string(setup.buildIndex)) +
                               seed + " --dt " + number(setup.dt) + " --seconds " + number(setup.maxSeconds) +
                               (setup.pilot.swipes ? "" : " --no-swipes") + (setup.pilot.ownSwipes ? "" : " --prompts-only");
    // Differs from the command above in two values: the build index goes to --start, and --seconds
    // is the time the run really took instead of the limit it was given. It ends right after
    // --input, so that each use can append its own script name.
    const std::string replay = program + " sim" + assetsOption +
                               (setup.scene ? " --scene " + *setup.scene : " --start " + std::to_string(setup.buildIndex)) +
                               seed + " --dt " + number(setup.dt) + " --seconds " + number(run.ranSeconds) +
                               " --memory-settings --input ";
    // The leading # keeps both lines comments in the input script, and each must stay on one line.
    const std::string header = "# Played by the autopilot: " + played + "\n# Replay: " + replay + "SCRIPT\n";
    if (script) {
        script->Write(header);
        script->Write(run.script);
        if (error = script->Finish(); !error.empty()) return Fail("--script: " + error);
    }
    const auto& s = run.stats;
    // When the script itself goes to standard output, the report moves to standard error so the
    // two don't mix in a pipe.
    std::FILE* report = scriptFile && *scriptFile == "-" ? stderr : stdout;
    // The window starts at infinity and stays there when no swipe was needed to escape harm, which
    // prints as "none".
    char window[32] = "none";
    if (std::isfinite(s.tightestWindow)) std::snprintf(window, sizeof window, "%.2f s", static_cast<double>(s.tightestWindow));
    std::fprintf(report, "%s in %.1f s: lowest fire %.2f, tightest window %s, %d hits, %d swipes, %d taps\n",
                 OutcomeName(run.outcome), static_cast<double>(run.levelSeconds), static_cast<double>(s.lowestFire),
                 window, run.hits, s.swipes, s.taps);
    // A script sent to standard output has no file name to show, so the placeholder stands in for
    // it.
    std::fprintf(report, "replay: %s%s\n        (add --trace FILE for its trace)\n", replay.c_str(),
                 scriptFile && *scriptFile != "-" ? scriptFile->c_str() : "SCRIPT");
    return run.outcome == LevelRunResult::Outcome::Won ? 0 : 1;
}

} // namespace emberlane
