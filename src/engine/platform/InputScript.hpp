#pragma once
// Input scripts for the headless runner: timed pointer and key events in a
// text file, one command per line ('#' starts a comment):
//
//   <time> press <x> <y>       pointer goes down at viewport (x, y)
//   <time> move <x> <y>
//   <time> release
//   <time> key <name>          a key goes down (N, Space, Escape, Left, Right, Enter)
//   <time> tap <x> <y>         press, and release on the following frame
//   <time> call <path> <Operation> calls an operation of a component on the object at
//                              that scene path, one a button could call (VisitOperations)
//   <time> swipe <left|right> [distance] [duration]
//                              press at the screen centre, move sideways by
//                              distance (default 0.2) over duration seconds
//                              (default 0.1), release on the frame after
//                              the last move; also as distance=D duration=T
//
// Times are game seconds. Lines must come in time order (equal times keep file
// order); a line earlier than the one above it is an error naming both lines.

#include "engine/platform/Input.hpp"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ember {

// what() is "FILE:LINE: message".
class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `fileName` only labels error messages.
std::vector<InputEvent> ParseInputScript(std::string_view text, std::string_view fileName);
std::vector<InputEvent> LoadInputScript(const std::filesystem::path& path);

// Plays a parsed script: each Sample applies the events whose time has come.
class ScriptedInput : public InputSource {
public:
    explicit ScriptedInput(std::vector<InputEvent> events);

    void Sample(double gameTime) override;
    const PointerState& Pointer() const override { return frames_.Pointer(); }
    bool KeyDown(Key key) const override { return frames_.KeyDown(key); }

    // Runs each `call` line when its time comes; without one, calls are skipped.
    void SetCallHandler(std::function<void(const InputEvent&)> onCall) { onCall_ = std::move(onCall); }
    // True once every event has been applied.
    bool Finished() const { return next_ == events_.size() && !frames_.HasPending(); }
    // Time of the last event, 0 for an empty script.
    double EndTime() const { return events_.empty() ? 0.0 : events_.back().time; }

private:
    std::vector<InputEvent> events_;
    std::size_t next_ = 0;
    InputFrames frames_;
    std::function<void(const InputEvent&)> onCall_;
};

}  // namespace ember
