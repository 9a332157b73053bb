#pragma once
// Options of `emberlane sim`, parsed from the command line.
#include "app/core/TraceWatch.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emberlane {

struct SimOptions {
    std::string assets;                  // asset folder (build list, prefabs, materials)
    std::optional<std::string> scene;    // a scene file to run instead of the build list
    int startIndex = 0;                  // build index to start from
    uint64_t seed = 1;
    float dt = 1.0f / 50.0f;
    float seconds = 10.0f;
    bool secondsGiven = false;
    std::optional<std::string> input;    // input script
    std::optional<std::string> trace;    // trace file ("-" = standard output)
    std::optional<std::string> record;   // write the run as a replay
    std::optional<std::string> replay;   // play a replay (or a bug report) instead
    std::optional<std::string> audio;    // WAV file of the run's mix
    std::optional<std::string> dataDir;  // settings folder; default: a fresh temporary one
    bool memorySettings = false;         // keep settings in memory only
    bool stopWhenInputEnds = false;
    bool stats = false;                  // a "stats" record at the end of the run
    std::vector<WatchSpec> watches;      // extra trace records of named objects
    float screenWidth = 1080, screenHeight = 1920;
    bool help = false;
};

// Throws std::invalid_argument with a one-line message naming the bad option.
SimOptions ParseSimOptions(const std::vector<std::string>& args, const std::string& defaultAssets);
const char* SimHelp();

} // namespace emberlane
