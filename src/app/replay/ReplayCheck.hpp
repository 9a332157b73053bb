#pragma once
// Whether a replay belongs to this build and to the level content at hand: the build
// id it was recorded on, and the files the run depended on (the asset folder's own
// JSON files, its prefabs and the scenes of its build list, or the scene file run),
// each by a hash of its name and of its content read as JSON, so the minified copy the
// page carries hashes the same as the file a designer edits.
#include "app/replay/Replay.hpp"

#include <optional>
#include <string>
#include <vector>

namespace emberlane {

// The id of this build (its commit, "+changes" when the sources differ from it).
const char* BuildId();

// The content files a run of this asset folder (and scene file, if one is run) reads.
std::vector<ReplayContentFile> HashContent(const std::string& assets, const std::optional<std::string>& scene);

// Nothing when the replay can be played here; else one line saying what differs.
std::optional<std::string> ReplayMismatch(const Replay& replay, const std::string& assets);

} // namespace emberlane
