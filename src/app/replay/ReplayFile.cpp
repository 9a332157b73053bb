/*
 * Loads and saves replays as text and wraps them in bug reports. Loading runs from the file's text
 * through ReplayTextIn, which finds the replay part, to decoding and then the check against this
 * build and content; a failure in either of the last two becomes a ReplayError led by the label.
 * BugReportText and ReplayTextIn have to agree on the title and the replay line, since one writes
 * what the other searches for.
 */
#include "app/replay/ReplayFile.hpp"

#include "app/replay/ReplayCheck.hpp"
#include "engine/platform/GuardedFile.hpp"
#include "engine/platform/OutputFile.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace emberlane {

namespace {

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

} // namespace

// The result is a view into the argument and lives no longer than that text. A report without a
// replay line gives an empty view.
std::string_view ReplayTextIn(std::string_view text) {
    if (text.substr(0, kBugReportTitle.size()) != kBugReportTitle) return Trim(text);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        if (line.substr(0, kBugReportReplayLine.size()) == kBugReportReplayLine)
            return Trim(line.substr(kBugReportReplayLine.size()));
        // For a last line without a newline, end is text.size(), so this steps past the end and
        // stops the loop.
        at = end + 1;
    }
    return {};
}

Replay LoadReplayText(std::string_view text, const std::string& label, const std::string& assets) {
    Replay replay;
    try {
        replay = ReplayFromText(ReplayTextIn(text));
    } catch (const ReplayError& e) {
        throw ReplayError(label + ": " + e.what());
    }
    if (const auto problem = ReplayMismatch(replay, assets)) throw ReplayError(label + ": " + *problem);
    return replay;
}

Replay LoadReplayFile(const std::string& path, const std::string& assets) {
    return LoadReplayText(ember::ReadGuardedFileOr<ReplayError>(ember::FileKind::Replay, path), path, assets);
}

std::optional<std::string> SaveReplayFile(const std::string& path, const Replay& replay) {
    // The file is replaced by a rename: whatever stands under the name must be a plain
    // file, not a device or a pipe a rename would swap out (or a folder).
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link is refused too; the rename would
    // replace the link, not its target. A failed query gives type none and is let through, leaving
    // the write to report the problem.
    const auto type = std::filesystem::symlink_status(path, ec).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular &&
        type != std::filesystem::file_type::none)
        return "cannot write " + path + " (it is not a regular file)";
    // The temporary file sits beside the target because a rename cannot cross file systems.
    const std::string temp = path + ".part";
    if (const std::string error = ember::WriteOutputFile(temp, ReplayToText(replay) + "\n"); !error.empty()) {
        std::remove(temp.c_str());
        return error;
    }
    // In place only once complete, so a crash never leaves half a replay under the name.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return "cannot write " + path;
    }
    return std::nullopt;
}

std::string BugReportText(const Replay& replay, const std::vector<std::string>& logLines) {
    std::string out(kBugReportTitle);
    out += "\nbuild: " + replay.buildId + "\nframe: " + std::to_string(replay.frames) +
           "\nreproduce: emberlane sim --replay THIS_FILE --trace run.jsonl\n";
    // Must start a line, as ReplayTextIn compares only line beginnings. It comes before the log,
    // so the first match is this one.
    out += kBugReportReplayLine;
    out += ReplayToText(replay);
    out += "\nlog:\n";
    for (const std::string& line : logLines) out += "  " + line + "\n";
    return out;
}

} // namespace emberlane
