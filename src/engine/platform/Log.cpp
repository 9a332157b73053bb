#include "engine/platform/Log.hpp"

#include <cstdio>

namespace ember {

std::string_view ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Error: return "error";
    }
    return "unknown";
}

void Log::Write(LogLevel level, std::string_view line) {
    // By index: a sink may add another sink while it runs, which would
    // invalidate an iterator; the newcomer hears from the next line on.
    const std::size_t count = sinks_.size();
    for (std::size_t i = 0; i < count; ++i) sinks_[i](level, line);
}

void Log::AddSink(LogSink sink) {
    if (sink) sinks_.push_back(std::move(sink));
}

void Log::ClearSinks() { sinks_.clear(); }

LogSink Log::StderrSink() {
    return [](LogLevel level, std::string_view line) {
        const std::string_view tag = ToString(level);
        // One fprintf per line so lines from several logs do not interleave mid-line.
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(tag.size()), tag.data(),
                     static_cast<int>(line.size()), line.data());
    };
}

MemoryLog::MemoryLog() {
    AddSink([this](LogLevel level, std::string_view line) {
        lines_.push_back(Line{level, std::string(line)});
    });
}

std::size_t MemoryLog::Count(LogLevel level) const {
    std::size_t n = 0;
    for (const Line& line : lines_) n += line.level == level ? 1 : 0;
    return n;
}

bool MemoryLog::Contains(LogLevel level, std::string_view fragment) const {
    for (const Line& line : lines_) {
        if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace ember
