/*
 * Holds the help text of the sim command and turns its arguments into a SimOptions. Parsing first
 * reads the options one by one, noting the name of each, then checks which of them may stand
 * together. Those checks run after the loop, so the order of options on the command line does not
 * matter.
 */
#include "app/core/SimOptions.hpp"

#include "app/core/CommandLine.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <tuple>

namespace emberlane {

// The defaults are written out here as text: step 0.02, 10 seconds, seed 1, screen 1080x1920. They
// come from the initializers in SimOptions, so a change there needs the same change here.
const char* SimHelp() {
    // The raw string ends at the first closing parenthesis directly followed by a double quote.
    // The text may use both characters, but not in that order side by side.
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
                       <t> call PATH Operation  (what a button on it could call)
                     x and y in viewport units (0..1, y up); '#' starts a comment
  --until-input-ends stop once the script's last event has played
  --record FILE      write the run as a replay (.emberreplay) when it ends
  --replay FILE      play a replay or a bug report: its start, seed, step, screen,
                     settings and input, to its last frame (or --seconds, if
                     shorter); it is refused when it was made by another build
                     or on other level content
  --trace FILE       write the trace as JSON lines ("-" for standard output):
                     messages, log lines, analytics, settings writes, scene loads,
                     haptics and per-frame probes such as the fire value
  --stats            end the run with one record ("kind":"stats"; on standard
                     output without --trace): frames run, heap allocations in the
                     frames after each scene's first second of game time (with the
                     frames that made them and the first of those; the trace's own
                     writing is not counted), and the 50th, 95th and 99th
                     percentiles of a frame's CPU time in milliseconds
  --audio FILE.wav   write the run's mix as 16-bit stereo PCM at 48 kHz, the same
                     samples on every run of the same input (the trace's "audio"
                     record at the end carries their checksum)
  --watch PATH[:what,...]
                     also record what the player sees of the object at this scene
                     path, in each frame where it changed ("kind":"watch"); what is
                     any of: position, rotation, scale (local; rotation in Euler
                     degrees), world (position), active (its own flag), text (a
                     label's), alpha (an image's, else a label's), value (a
                     slider's), animator (parameters as they are set: a bool's
                     value, a trigger's "set"/"reset"), playing (a particle
                     effect's), enabled (a mesh renderer's), or Class.field for any
                     serialized number, flag, text, vector, colour or choice.
                     Without a list: everything the object has. May be repeated;
                     needs --trace. Example: --watch Cover/Fade:alpha,active
  --data DIR         folder for the stored settings (default: a fresh temporary
                     folder, so a run never touches a player's progress)
  --memory-settings  keep the settings in memory only
  --screen WxH       screen size in pixels (default 1080x1920)
  --help             this text

Exit status: 0 when the run completed, 2 for a bad argument, file or scene, or when
the trace could not be written in full, 3 when the run completed but the progress it
saved could not be kept (the reason is on standard error).
)";
}

// Options that are not given keep the initializers of SimOptions, except the asset folder, which
// starts as defaultAssets.
SimOptions ParseSimOptions(const std::vector<std::string>& args, const std::string& defaultAssets) {
    SimOptions o;
    o.assets = defaultAssets;
    OptionReader r(args, "emberlane sim", {"--watch"});
    // Names as given, for the replay check below. The parsed values could not tell it: "--seed 1"
    // leaves the same SimOptions as no --seed at all.
    std::vector<std::string> given;
    while (r.Next()) {
        // Goes first and takes the options that have no branch below, such as --scene, --start and
        // --seed. Their names must be noted here because the continue skips the push_back at the
        // end of the loop.
        if (ReadRunOption(r, o)) {
            given.push_back(r.Name());
            continue;
        }
        // Help only sets a flag: reading goes on, and the checks after the loop still apply.
        if (r.Is("--help") || r.Is("-h")) o.help = true;
        else if (r.Is("--dt")) o.dt = r.Number(0.0001f, 1.0f);
        else if (r.Is("--seconds")) {
            // At most ten hours of game time.
            o.seconds = r.Number(0, 36000);
            // RunSim needs to know that the length was asked for. A replay of 3000 frames at 0.02
            // lasts 60 seconds, and without this flag the default of 10 would cut it to about 500
            // frames.
            o.secondsGiven = true;
        } else if (r.Is("--record")) o.record = r.Value();
        else if (r.Is("--replay")) o.replay = r.Value();
        else if (r.Is("--input")) o.input = r.Value();
        else if (r.Is("--trace")) o.trace = r.Value();
        else if (r.Is("--audio")) o.audio = r.Value();
        else if (r.Is("--data")) o.dataDir = r.Value();
        else if (r.Is("--memory-settings")) o.memorySettings = true;
        else if (r.Is("--until-input-ends")) o.stopWhenInputEnds = true;
        else if (r.Is("--stats")) o.stats = true;
        else if (r.Is("--watch")) o.watches.push_back(ParseWatch(r.Value()));
        else if (r.Is("--screen")) std::tie(o.screenWidth, o.screenHeight) = r.Size(16.0f, 16384.0f);
        else r.Unknown();
        given.push_back(r.Name());
    }
    // Options that only observe the run, such as --trace, --stats, --audio and --watch, stay
    // allowed with a replay, as do --assets and --seconds. The message names the first clash in
    // the order of this list, not of the command line: "--dt 0.01 --seed 5" with --replay reports
    // --seed.
    if (o.replay) {
        // What a replay holds itself is not for the command line to change.
        for (const char* own : {"--scene", "--start", "--seed", "--dt", "--input", "--screen", "--data",
                                "--memory-settings", "--until-input-ends", "--record"})
            if (std::find(given.begin(), given.end(), own) != given.end())
                throw std::invalid_argument(std::string(own) + ": not with --replay, which brings its own");
    }
    // What a watch sees is written as trace records, so without a trace it would have nowhere to
    // go.
    if (!o.watches.empty() && !o.trace) throw std::invalid_argument("--watch: needs --trace");
    // With --replay these pairs have already been refused above, one option at a time, so that
    // message wins.
    r.RefuseTogether("--scene", "--start");
    r.RefuseTogether("--data", "--memory-settings");
    return o;
}

} // namespace emberlane
