#pragma once
// The run's trace: JSON lines, one per published message, log line, analytics event,
// settings write, scene load, haptic call and sound cue, plus per-frame probes (the fire
// value), and at the end of a run the mix's length and checksum.
// Every record carries the frame and the game time, so two runs diff line by line.
#include "engine/Engine.hpp"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace emberlane {

class Trace {
public:
    // Writes to the given stream, which must outlive the trace.
    Trace(ember::Engine& engine, std::FILE* out);
    // A trace that hears the log before there is an engine (what the settings store
    // says while it loads comes at frame 0); Attach hooks up the engine's services.
    Trace(ember::Log& log, std::FILE* out);
    void Attach(ember::Engine& engine);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // A probe writes fields into a record once per frame, after the late phase; it
    // returns false to write nothing for that frame.
    using Probe = std::function<bool(std::string& fields)>;
    void AddFrameProbe(std::string kind, Probe probe);
    void EndFrame();

    // Adds one record: fields is a JSON object body without braces.
    void Write(std::string_view kind, const std::string& fields);

    static std::string Quote(std::string_view text);
    static std::string Number(float v);
    // The same, appended: no allocation once out has room.
    static void AppendQuoted(std::string& out, std::string_view text);
    static void AppendNumber(std::string& out, float v);

private:
    void HearLog(ember::Log& log);

    ember::Engine* engine_ = nullptr;
    ember::Log* log_ = nullptr;
    std::FILE* out_;
    std::vector<std::pair<std::string, Probe>> probes_;
    std::string line_;
    std::string scratch_;
};

} // namespace emberlane
