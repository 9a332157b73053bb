/*
 * Parses timed input commands into a list of InputEvents, then plays that list back frame by
 * frame. A command line is cut into tokens, checked through a LineParser that throws at the first
 * problem, and turned into one event, two for a tap or twelve for a swipe. The list is sorted by
 * time, with ties kept in script order. ScriptedInput walks it with a cursor: a Sample queues what
 * is due and then advances InputFrames by one frame, so events that cannot share a frame wait
 * there for later Samples.
 */
#include "engine/platform/InputScript.hpp"

#include "engine/platform/GuardedFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace ember {
namespace {

constexpr double kDefaultSwipeDistance = 0.2;
constexpr double kDefaultSwipeDuration = 0.1;
// Fixed rather than tied to a frame rate, so a script means the same at any step.
constexpr int kSwipeSteps = 10;
// Game time is a sum of float steps; an event at 1.0 must not slip a frame
// because the clock reads 0.9999999.
constexpr double kTimeSlack = 1e-6;

class LineParser {
public:
    LineParser(std::string_view file, int line) : file_(file), line_(line) {}

    // Never returns, and callers rely on that: after a failed check they would otherwise go on to
    // use a null slot or an empty optional.
    [[noreturn]] void Fail(const std::string& message) const {
        throw InputScriptError(std::string(file_) + ":" + std::to_string(line_) + ": " + message);
    }

    // The whole token has to be consumed. "1.2.3" passes the character check, but strtod stops
    // after "1.2", so end falls short and the token is refused; "1e999" overflows to infinity and
    // fails the isfinite test.
    double Number(std::string_view token, std::string_view what) const {
        // strtod alone would also take "inf", "nan", hex and leading blanks.
        const bool plain = !token.empty() && token.find_first_not_of("0123456789.+-eE") == std::string_view::npos;
        const std::string text(token);
        char* end = nullptr;
        const double value = plain ? std::strtod(text.c_str(), &end) : 0.0;
        if (!plain || end != text.c_str() + text.size() || !std::isfinite(value)) {
            Fail("bad number '" + text + "' for " + std::string(what));
        }
        return value;
    }

    // Both ends are allowed. Number has already refused NaN, which would slip through these two
    // comparisons.
    float Unit(std::string_view token, std::string_view what) const {
        const double value = Number(token, what);
        if (value < 0.0 || value > 1.0) Fail(std::string(what) + " must be within 0..1, got " + std::string(token));
        return static_cast<float>(value);
    }

    void Count(const std::vector<std::string_view>& args, std::size_t expected, std::string_view usage) const {
        if (args.size() != expected) Fail("expected '" + std::string(usage) + "'");
    }

private:
    std::string_view file_;
    int line_;
};

// The tokens are views into the line, valid only while its text lives. Carriage return counts as a
// blank, so files with CRLF line ends parse the same.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    constexpr std::string_view kBlank = " \t\r\f\v";
    while (true) {
        i = line.find_first_not_of(kBlank, i);
        if (i == std::string_view::npos) break;
        std::size_t end = line.find_first_of(kBlank, i);
        if (end == std::string_view::npos) end = line.size();
        tokens.push_back(line.substr(i, end - i));
        i = end;
    }
    return tokens;
}

InputEvent Event(double time, InputEvent::Kind kind, int line, float x = 0.0f, float y = 0.0f) {
    InputEvent event;
    event.time = time;
    event.kind = kind;
    event.x = x;
    event.y = y;
    event.line = line;
    return event;
}

// Appends a press, ten moves and a release. For "1 swipe right 0.2 0.1" the press is at x 0.5 and
// time 1.0, the moves run from x 0.52 at 1.01 to x 0.7 at 1.1, and the release is at 1.1 too.
void ParseSwipe(const LineParser& parser, double time, int line, const std::vector<std::string_view>& args,
                std::vector<InputEvent>& out) {
    constexpr std::string_view kUsage = "<time> swipe <left|right> [distance] [duration]";
    if (args.empty() || args.size() > 3) parser.Fail("expected '" + std::string(kUsage) + "'");
    float direction = 0.0f;
    if (args[0] == "left") {
        direction = -1.0f;
    } else if (args[0] == "right") {
        direction = 1.0f;
    } else {
        parser.Fail("swipe direction must be left or right, got '" + std::string(args[0]) + "'");
    }

    std::optional<double> distance;
    std::optional<double> duration;
    std::size_t positional = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view token = args[i];
        std::string_view name;
        if (const std::size_t eq = token.find('='); eq != std::string_view::npos) {
            name = token.substr(0, eq);
            token = token.substr(eq + 1);
        } else {
            // Only unnamed values advance the count, so "duration=1 0.3" reads 0.3 as the
            // distance, while "distance=0.3 1" fails as given twice because the 1 is taken as a
            // distance as well.
            name = positional++ == 0 ? "distance" : "duration";
        }
        std::optional<double>* slot = nullptr;
        if (name == "distance") {
            slot = &distance;
        } else if (name == "duration") {
            slot = &duration;
        } else {
            parser.Fail("unknown swipe option '" + std::string(name) + "' (expected distance or duration)");
        }
        if (slot->has_value()) parser.Fail("swipe " + std::string(name) + " given twice");
        *slot = parser.Number(token, name);
    }
    const double dist = distance.value_or(kDefaultSwipeDistance);
    const double dur = duration.value_or(kDefaultSwipeDuration);
    // From the centre, a longer swipe would leave the screen.
    if (dist < 0.0 || dist > 0.5) parser.Fail("swipe distance must be within 0..0.5");
    // Zero is allowed: the twelve events then share one time, and their order plus the nextFrame
    // marks still spread them over a press frame, a travel frame and a release frame.
    if (dur < 0.0) parser.Fail("swipe duration must not be negative");

    out.push_back(Event(time, InputEvent::Kind::Press, line, 0.5f, 0.5f));
    for (int step = 1; step <= kSwipeSteps; ++step) {
        // Computed from the step number rather than summed, so the last step is exactly 1 and the
        // final move lands at the full distance, at the same time as the release.
        const double fraction = static_cast<double>(step) / kSwipeSteps;
        const float x = static_cast<float>(0.5 + direction * dist * fraction);
        InputEvent move = Event(time + dur * fraction, InputEvent::Kind::Move, line, x, 0.5f);
        // The press frame counts no travel, so the first step gets a frame of its own.
        move.nextFrame = step == 1;
        out.push_back(move);
    }
    // A release frame counts no travel either: keep it off the last step's frame.
    InputEvent release = Event(time + dur, InputEvent::Kind::Release, line);
    release.nextFrame = true;
    out.push_back(release);
}

}  // namespace

std::vector<InputEvent> ParseInputScript(std::string_view text, std::string_view fileName) {
    std::vector<InputEvent> events;
    int lineNumber = 0;
    double previousTime = 0.0;
    int previousLine = 0;
    std::string previousToken;
    std::size_t start = 0;
    // On the last line end is text.size(), so start becomes one past it and the loop stops. Text
    // ending in a newline gives one more empty line, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;

        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string_view> tokens = Split(line);
        if (tokens.empty()) continue;

        const LineParser parser(fileName, lineNumber);
        if (tokens.size() < 2) parser.Fail("expected '<time> <command> ...'");
        const double time = parser.Number(tokens[0], "time");
        if (time < 0.0) parser.Fail("time must not be negative");
        // previousLine stays 0 until a command line has been read. The check compares the times
        // written on the lines, so a line may start while an earlier swipe is still under way.
        if (previousLine > 0 && time < previousTime) {
            parser.Fail("time " + std::string(tokens[0]) + " is earlier than " + previousToken + " on line "
                        + std::to_string(previousLine) + "; lines must be in time order");
        }
        previousTime = time;
        previousLine = lineNumber;
        previousToken = std::string(tokens[0]);
        const std::string_view command = tokens[1];
        const std::vector<std::string_view> args(tokens.begin() + 2, tokens.end());

        if (command == "press" || command == "move" || command == "tap") {
            parser.Count(args, 2, "<time> " + std::string(command) + " <x> <y>");
            const float x = parser.Unit(args[0], "x");
            const float y = parser.Unit(args[1], "y");
            const auto kind = command == "move" ? InputEvent::Kind::Move : InputEvent::Kind::Press;
            events.push_back(Event(time, kind, lineNumber, x, y));
            if (command == "tap") {
                InputEvent release = Event(time, InputEvent::Kind::Release, lineNumber);
                release.nextFrame = true;
                events.push_back(release);
            }
        } else if (command == "release") {
            parser.Count(args, 0, "<time> release");
            events.push_back(Event(time, InputEvent::Kind::Release, lineNumber));
        } else if (command == "key") {
            parser.Count(args, 1, "<time> key <name>");
            const std::optional<Key> key = KeyFromName(args[0]);
            if (!key) parser.Fail("unknown key '" + std::string(args[0]) + "' (expected N, Space, Escape, Left, Right or Enter)");
            InputEvent event = Event(time, InputEvent::Kind::Key, lineNumber);
            event.key = *key;
            events.push_back(event);
        } else if (command == "call") {
            // The object's path may hold spaces ("Main Camera"); the operation is the last word.
            if (args.size() < 2) parser.Fail("expected '<time> call <path> <Operation>'");
            InputEvent event = Event(time, InputEvent::Kind::Call, lineNumber);
            for (std::size_t i = 0; i + 1 < args.size(); ++i) event.path += (i ? " " : "") + std::string(args[i]);
            event.operation = std::string(args.back());
            events.push_back(std::move(event));
        } else if (command == "swipe") {
            ParseSwipe(parser, time, lineNumber, args, events);
        } else {
            parser.Fail("unknown command '" + std::string(command)
                        + "' (expected press, move, release, key, tap, swipe or call)");
        }
    }
    // Lines come in time order, but a swipe's later moves can fall after the next line.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
    return events;
}

std::vector<InputEvent> LoadInputScript(const std::filesystem::path& path) {
    return ParseInputScript(ReadGuardedFileOr<InputScriptError>(FileKind::InputScript, path), path.string());
}

// Sample stops at the first event that is not due and EndTime reads the last one, so both need the
// list in time order.
ScriptedInput::ScriptedInput(std::vector<InputEvent> events) : events_(std::move(events)) {
    // Hand-built lists need not be sorted; parsed ones already are.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
}

// A long step queues everything due at once, and InputFrames hands it out over this and later
// Samples. Calls do not wait in that queue: they run here, before Advance, while Pointer still
// shows the previous frame.
void ScriptedInput::Sample(double gameTime) {
    // With an event at 1.0 and a clock at 0.9999999, the slack raises the limit to 1.0000009, and
    // the event runs in this frame.
    while (next_ < events_.size() && events_[next_].time <= gameTime + kTimeSlack) {
        const InputEvent& event = events_[next_++];
        if (event.kind != InputEvent::Kind::Call) frames_.Queue(event);
        else if (onCall_) onCall_(event);
    }
    // Runs even when nothing was due, because it also clears the pressed, released and key states
    // of the last frame.
    frames_.Advance();
}

}  // namespace ember
