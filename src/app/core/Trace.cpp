/*
 * Writes a run as JSON lines. Observers set on the engine's services and a sink on the log report
 * events as they happen, while frame probes are asked once per EndFrame; both end in Write, which
 * stamps the record with the engine's current frame and time. The callbacks hold a pointer to the
 * trace, so the destructor takes them down again.
 */
#include "app/core/Trace.hpp"

#include "app/core/HeapCount.hpp"

#include "engine/scene/Component.hpp"

#include <cinttypes>

namespace emberlane {

using ember::Payload;

// Bytes from 0x80 up are copied as they are, so UTF-8 text comes through unchanged.
void Trace::AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

std::string Trace::Quote(std::string_view text) {
    std::string out;
    AppendQuoted(out, text);
    return out;
}

void Trace::AppendNumber(std::string& out, float v) {
    // Nine significant digits identify a float exactly, the same in every build.
    char buf[32];
    // 0.1f is written as 0.100000001, and 3 stays 3.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    out += buf;
}

std::string Trace::Number(float v) {
    std::string out;
    AppendNumber(out, v);
    return out;
}

// Numbers and flags become bare JSON values, while an object becomes a quoted description.
static std::string PayloadJson(const Payload& p) {
    switch (p.GetKind()) {
    case Payload::Kind::Empty: return "null";
    case Payload::Kind::Float: return Trace::Number(p.ToFloat());
    case Payload::Kind::Int: return std::to_string(p.ToInt());
    case Payload::Kind::Bool: return p.ToBool() ? "true" : "false";
    case Payload::Kind::Object: {
        // The object may have been destroyed since the message was made, so it is described only
        // while alive.
        ember::RefTarget* o = p.Object();
        return Trace::Quote(o && o->IsAlive() ? o->Describe() : std::string("destroyed"));
    }
    }
    return "null";
}

Trace::Trace(ember::Engine& engine, std::FILE* out) : out_(out) {
    HearLog(engine.GetLog());
    Attach(engine);
}

// Hears the log alone, so that lines from before the engine exists are kept; the other records
// start with Attach.
Trace::Trace(ember::Log& log, std::FILE* out) : out_(out) { HearLog(log); }

void Trace::HearLog(ember::Log& log) {
    log_ = &log;
    log.AddSink([this](ember::LogLevel level, std::string_view text) {
        // Building a record allocates strings. This scope, here and in the other callbacks, keeps
        // them out of the heap count that --stats reports for the game.
        const UncountedHeapScope uncounted;
        Write("log", "\"level\":" + Quote(ember::ToString(level)) + ",\"text\":" + Quote(text));
    });
}

// From here until destruction the engine calls into this object, so the trace must stay at its
// address and the engine must outlive it.
void Trace::Attach(ember::Engine& engine) {
    engine_ = &engine;
    engine.Bus().SetObserver([this](const ember::Message& m) {
        const UncountedHeapScope uncounted;
        // A message without a live sender is still recorded, with "none" as its path.
        const ember::Component* sender = m.sender.Get();
        Write("message", "\"class\":" + Quote(m.ClassName()) + ",\"type\":" + Quote(m.TypeName()) +
                             ",\"code\":" + std::to_string(m.TypeCode()) + ",\"sender\":" +
                             Quote(sender ? sender->Object().Path() : std::string("none")) +
                             ",\"data\":" + PayloadJson(m.data));
    });
    engine.GetAnalytics().SetObserver([this](const ember::AnalyticsEvent& e) {
        const UncountedHeapScope uncounted;
        if (e.kind == ember::AnalyticsEvent::Kind::Initialize) {
            Write("analytics", "\"event\":\"initialize\"");
            return;
        }
        std::string f = "\"event\":\"progression\",\"status\":" + Quote(ember::ToString(e.status)) +
                        ",\"name1\":" + Quote(e.name1);
        if (e.name2) f += ",\"name2\":" + Quote(*e.name2);
        Write("analytics", f);
    });
    engine.Settings().SetWriteObserver([this](std::string_view key, int32_t value) {
        const UncountedHeapScope uncounted;
        Write("settings", "\"key\":" + Quote(key) + ",\"value\":" + std::to_string(value));
    });
    engine.Settings().SetDeleteAllObserver([this] {
        const UncountedHeapScope uncounted;
        Write("settings", "\"deleteAll\":true");
    });
    engine.GetHaptics().SetObserver(
        [this](ember::HapticPattern p) {
            const UncountedHeapScope uncounted;
            Write("haptic", "\"pattern\":" + Quote(ember::ToString(p)));
        });
    engine.Audio().SetCueObserver([this](std::string_view cue) {
        const UncountedHeapScope uncounted;
        Write("sound", "\"cue\":" + Quote(cue));
    });
    engine.SetSceneLoadObserver([this](const ember::Scene& s) {
        const UncountedHeapScope uncounted;
        Write("scene", "\"name\":" + Quote(s.Name()) + ",\"index\":" + std::to_string(s.BuildIndex()));
    });
}

// Undoes Attach and HearLog one by one, so an observer added there needs its line here too. The
// stream is flushed but not closed; that is left to whoever opened it.
Trace::~Trace() {
    if (engine_) {
        engine_->Bus().SetObserver({});
        engine_->GetAnalytics().SetObserver({});
        engine_->Settings().SetWriteObserver({});
        engine_->Settings().SetDeleteAllObserver({});
        engine_->GetHaptics().SetObserver({});
        engine_->SetSceneLoadObserver({});
        engine_->Audio().SetCueObserver({});
    }
    if (log_) log_->ClearSinks();
    std::fflush(out_);
}

void Trace::AddFrameProbe(std::string kind, Probe probe) { probes_.emplace_back(std::move(kind), std::move(probe)); }

// Probes run in the order they were added, and one that returns false writes nothing for this
// frame.
void Trace::EndFrame() {
    const UncountedHeapScope uncounted;
    for (auto& [kind, probe] : probes_) {
        // Clearing a string normally keeps its capacity, so the buffer is reused from probe to
        // probe. Write builds its line in line_ because the fields it is handed live in scratch_.
        scratch_.clear();
        if (probe(scratch_)) Write(kind, scratch_);
    }
}

// The fields are the inside of a JSON object, without braces or a leading comma. Kind "speed" with
// "value":3 at frame 12 gives {"frame":12,"time":0.240000,"kind":"speed","value":3}.
void Trace::Write(std::string_view kind, const std::string& fields) {
    // Before the engine exists it is frame 0 at time 0, as for the first scene's load.
    const ember::FrameTime t = engine_ ? engine_->Time() : ember::FrameTime{};
    char head[96];
    std::snprintf(head, sizeof head, "{\"frame\":%" PRIu64 ",\"time\":%.6f,\"kind\":", t.frame, t.time);
    line_.assign(head);
    line_ += Quote(kind);
    // Without fields the comma must go too, or the line would not be valid JSON.
    if (!fields.empty()) {
        line_ += ',';
        line_ += fields;
    }
    line_ += "}\n";
    std::fwrite(line_.data(), 1, line_.size(), out_);
}

} // namespace emberlane
