#pragma once
// Replays as files: a `.emberreplay` file is the replay's text (base64url) on one
// line; a bug report is a text file with the build id, the replay at the moment of the
// report and the log, and loads as the replay it carries.
#include "app/replay/Replay.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emberlane {

inline constexpr std::string_view kBugReportTitle = "Emberlane bug report";
inline constexpr std::string_view kBugReportReplayLine = "replay: ";

// The replay text inside a `.emberreplay` file's text or a bug report's.
std::string_view ReplayTextIn(std::string_view fileText);

// Reads, decodes and checks a replay file against this build and the content in
// `assets`. Throws ReplayError with one line that starts with the file's name.
Replay LoadReplayFile(const std::string& path, const std::string& assets);
// The same for replay text from elsewhere (the page's fragment): `label` starts the line.
Replay LoadReplayText(std::string_view text, const std::string& label, const std::string& assets);

// Writes the replay's text; the reason on failure.
std::optional<std::string> SaveReplayFile(const std::string& path, const Replay& replay);

// A bug report: the build, the frame reached, the replay up to it and the log lines.
std::string BugReportText(const Replay& replay, const std::vector<std::string>& logLines);

} // namespace emberlane
