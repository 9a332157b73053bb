#pragma once
// The engine's plain-text log: lines at information or error level, handed to
// every sink in the order the sinks were added. The app chooses the sinks
// (stderr, the trace, a test capture); the log itself stores nothing.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ember {

enum class LogLevel { Info, Error };

std::string_view ToString(LogLevel level);

using LogSink = std::function<void(LogLevel, std::string_view)>;

class Log {
public:
    void Info(std::string_view line) { Write(LogLevel::Info, line); }
    void Error(std::string_view line) { Write(LogLevel::Error, line); }
    void Write(LogLevel level, std::string_view line);

    void AddSink(LogSink sink);
    void ClearSinks();
    std::size_t SinkCount() const { return sinks_.size(); }

    // "[info] text" / "[error] text" on stderr, one line per call.
    static LogSink StderrSink();

private:
    std::vector<LogSink> sinks_;
};

// A log that also keeps every line, for tests. Its own sink refers to it, so it
// can be neither copied nor moved.
class MemoryLog : public Log {
public:
    struct Line {
        LogLevel level;
        std::string text;
        bool operator==(const Line&) const = default;
    };

    MemoryLog();
    MemoryLog(const MemoryLog&) = delete;
    MemoryLog& operator=(const MemoryLog&) = delete;

    const std::vector<Line>& Lines() const { return lines_; }
    std::size_t Count(LogLevel level) const;
    // True when some line of that level contains `fragment`.
    bool Contains(LogLevel level, std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
};

}  // namespace ember
