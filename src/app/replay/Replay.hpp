#pragma once
// A replay: everything a run needs to be played again to the same trace, and nothing
// else. Its start (build, level content, scene, seed, frame step, the screen and safe
// area the game saw, the stored settings it started from) and its input as the game
// read it, frame by frame (ReplayFrames.hpp). The byte layout is in
// docs/replay-format.md; Encode and Decode are its only writer and reader.
#include "engine/Engine.hpp"
#include "engine/ui/Canvas.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace emberlane {

// One line saying what is wrong with a replay; callers put the file's name in front.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr uint32_t kReplayFormatVersion = 1;

// A file of the level content a run depends on, by hashes of its name and its content.
struct ReplayContentFile {
    uint32_t name = 0;
    uint32_t content = 0;
    bool operator==(const ReplayContentFile&) const = default;
};

struct Replay {
    std::string buildId;
    std::vector<ReplayContentFile> content;
    int startIndex = 0;                // build index, when no scene file is named
    std::optional<std::string> scene;  // a scene file run instead of the build list
    uint64_t seed = 1;
    float dt = 1.0f / 50.0f;
    ember::ScreenSize screen;          // at the start; changes are in the input
    ember::SafeInsets insets;          // likewise
    std::map<std::string, int32_t, std::less<>> settings; // the store as the run found it
    uint32_t frames = 0;               // fixed steps played
    std::vector<uint8_t> input;        // per-frame changes, ReplayFrames.hpp
    bool operator==(const Replay&) const;
};

std::vector<uint8_t> EncodeReplay(const Replay& replay);
// Throws ReplayError: not a replay, another format version, damaged, or out of range.
Replay DecodeReplay(const std::vector<uint8_t>& bytes);

// The text form (base64url): what files, links and bug reports carry.
std::string ReplayToText(const Replay& replay);
Replay ReplayFromText(std::string_view text);

} // namespace emberlane
