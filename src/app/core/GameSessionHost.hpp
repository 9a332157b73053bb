#pragma once
// The one set-up of a game run, shared by the headless runner, the window and the
// browser page. In this order: the log (the front end attaches its sinks), the trace's
// ear on the log, the settings store (so what it says while loading is heard), the
// input (a script, or the live pointer the front end feeds), the session with its
// build list and materials, the screen and the fixed step, the trace's records and
// watches, and the first scene. A front end brings only what is its own: where
// progress is kept, analytics, haptics, the screen, and when to call Step().
#include "app/core/GameSession.hpp"
#include "app/core/Trace.hpp"
#include "app/core/TraceWatch.hpp"
#include "app/replay/Replay.hpp"
#include "app/replay/ReplayFrames.hpp"
#include "engine/platform/InputScript.hpp"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace emberlane {

struct SessionSetup {
    std::string assets;                // build list, prefabs, materials
    std::optional<std::string> scene;  // a scene file instead of the build list
    int startIndex = 0;                // build index to start from
    uint64_t seed = 1;
    float dt = 1.0f / 50.0f;           // the fixed step
    ember::ScreenSize screen{1080, 1920};
    // Events to play instead of the live pointer; without them the front end feeds
    // Pointer() from its window or page.
    std::optional<std::vector<ember::InputEvent>> script;
    // A run to play again: it decides the start, the settings, the screen, the safe
    // area and the input, and nothing of the device running it reaches the game.
    std::optional<Replay> replay;
    bool record = false;               // keep the run as a replay (Recording())
    std::FILE* trace = nullptr;        // JSON lines; null for no trace
    std::vector<WatchSpec> watches;    // extra trace records of named objects
};

// The --replay or --input a front end was given, into the set-up: a replay file (checked
// against this build and these assets) or an input script. Empty when it loaded, else the
// problem in one line naming the file.
std::optional<std::string> LoadRunInput(SessionSetup& setup, const std::optional<std::string>& replay,
                                        const std::optional<std::string>& input);

// What differs between front ends. The references must outlive the host.
struct SessionPlatform {
    // Makes the store once the log hears everything; it gets the session's log.
    std::function<std::unique_ptr<ember::SettingsStore>(ember::Log&)> settings;
    ember::Analytics& analytics;
    ember::Haptics& haptics;
};

class GameSessionHost {
public:
    GameSessionHost() = default;
    ~GameSessionHost();
    GameSessionHost(const GameSessionHost&) = delete;
    GameSessionHost& operator=(const GameSessionHost&) = delete;

    // Attach sinks before Open, so nothing the set-up says is lost.
    ember::Log& GetLog() { return log_; }

    // Sets everything up and loads the first scene. False with the reason in Error()
    // (a build list, material library or scene that cannot be loaded).
    bool Open(SessionSetup setup, SessionPlatform platform);
    const std::string& Error() const { return error_; }

    // One fixed step, the mix up to its time, then the trace's per-frame records. False once a scene load
    // has failed (the reason in Error()); the scene in place keeps running.
    bool Step();
    // The end of the run: the trace's closing records (the mix's length and checksum).
    void EndRun();
    // Fixed steps in this much game time.
    long StepsIn(float seconds) const;

    float Dt() const { return setup_.dt; }
    uint64_t Seed() const { return setup_.seed; }
    bool Scripted() const { return scripted_ != nullptr; }
    // True once a script has played its last event (never without a script).
    bool ScriptFinished() const;
    ember::ManualInput& Pointer() { return pointer_; }

    // The device's screen and safe area, for a live run; a replay keeps its own.
    void SetScreen(ember::ScreenSize screen);
    void SetSafeInsets(ember::SafeInsets insets);
    bool Replaying() const { return player_ != nullptr; }
    // True once a replay has played its every frame (never without one).
    bool ReplayFinished() const { return player_ && player_->FramesDone() >= player_->Frames(); }
    uint32_t ReplayFramesDone() const { return player_ ? player_->FramesDone() : 0; }
    // The run so far as a replay; nothing when not recording or when it grew too long.
    std::optional<Replay> Recording() const;
    ember::SettingsStore& Settings() { return *settings_; }
    ember::Engine& Engine() { return session_->Engine(); }
    GameSession& Session() { return *session_; }
    // The run's trace; null without one.
    Trace* GetTrace() { return trace_.get(); }

private:
    SessionSetup setup_;
    std::string error_;
    ember::Log log_;
    std::unique_ptr<Trace> trace_; // before the store and the engine: it hears both
    std::unique_ptr<ember::SettingsStore> settings_;
    ember::ManualInput pointer_;
    std::unique_ptr<ember::ScriptedInput> scripted_;
    std::unique_ptr<ReplayFramePlayer> player_;
    ReplayInput replayInput_;
    ember::SafeInsets insetsBefore_; // put back when a replay ends
    std::optional<Replay> recordStart_;
    ReplayRecorder recorder_;
    void RunScriptCall(const ember::InputEvent& e);
    std::unique_ptr<GameSession> session_;
};

} // namespace emberlane
