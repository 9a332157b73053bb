/*
 * Runs a game session frame by frame from live input, a script or a recording, and can trace and
 * record it. Open settles the input source and the settings, builds the session and loads the
 * scene; Step then applies the recorded frame if there is one, mixes the sound, runs the engine
 * and notes the result. Which of the player, script, trace and recording start exist after Open
 * steers the later calls. EndRun belongs after the last Step.
 */
#include "app/core/GameSessionHost.hpp"

#include "app/core/TraceProbes.hpp"
#include "app/replay/ReplayCheck.hpp"
#include "app/replay/ReplayFile.hpp"
#include "engine/platform/InputScript.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/scene/SceneError.hpp"

#include <cmath>

namespace emberlane {

namespace {
// The insets belong to the Canvas class, not to a session, so a value set here outlasts the host
// unless it is put back.
void SetCanvasInsets(const ember::SafeInsets& s) { ember::Canvas::SetSafeInsets(s.left, s.top, s.right, s.bottom); }
} // namespace

GameSessionHost::~GameSessionHost() {
    // The trace lets go of the engine's services before the engine goes.
    trace_.reset();
    // Dropped by hand so that the engine goes while the settings, log and input it was given still
    // exist, whatever the order of the members.
    session_.reset();
    if (player_) SetCanvasInsets(insetsBefore_);
}

// Empty means success, otherwise the text says what failed. A replay wins when both are given, and
// setup.assets must be filled in first because the replay is loaded against it.
std::optional<std::string> LoadRunInput(SessionSetup& setup, const std::optional<std::string>& replay,
                                        const std::optional<std::string>& input) {
    try {
        if (replay) setup.replay = LoadReplayFile(*replay, setup.assets);
        else if (input) setup.script = ember::LoadInputScript(*input);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// On false the reason is in error_. Only a SceneError from building the session is turned into
// that; other exceptions reach the caller.
bool GameSessionHost::Open(SessionSetup setup, SessionPlatform platform) {
    setup_ = std::move(setup);
    // The same input gives the same run only from the same start, so the recording's scene, seed,
    // step and screen replace the caller's, and script and recording are switched off.
    if (setup_.replay) {
        const Replay& r = *setup_.replay;
        setup_.scene = r.scene;
        setup_.startIndex = r.startIndex;
        setup_.seed = r.seed;
        setup_.dt = r.dt;
        setup_.screen = r.screen;
        setup_.script.reset();
        setup_.record = false;
        // Must be read before the next line overwrites it, or the destructor would put back the
        // replay's insets.
        insetsBefore_ = ember::Canvas::GetSafeInsets();
        SetCanvasInsets(r.insets);
        // From here on a set player_ marks the run as a replay for Step, the two setters and the
        // destructor.
        player_ = std::make_unique<ReplayFramePlayer>(r);
    }
    if (setup_.trace) trace_ = std::make_unique<Trace>(log_, setup_.trace);
    // A replay starts from the settings it was recorded with, never from this device's.
    if (setup_.replay) settings_ = std::make_unique<ember::MemorySettingsStore>(setup_.replay->settings);
    else settings_ = platform.settings(log_);
    if (setup_.script) {
        scripted_ = std::make_unique<ember::ScriptedInput>(std::move(*setup_.script));
        // The handler keeps this host's address, so the host must stay where it is while the
        // script runs.
        scripted_->SetCallHandler([this](const ember::InputEvent& e) { RunScriptCall(e); });
    }
    // A replay comes before a script, and a script before the live pointer; the choice holds for
    // the whole run.
    ember::InputSource& input = player_ ? static_cast<ember::InputSource&>(replayInput_)
                                : scripted_ ? static_cast<ember::InputSource&>(*scripted_)
                                            : pointer_;
    // Taken before the session exists, so the settings saved are those the run began with, not
    // what the game makes of them.
    if (setup_.record) {
        Replay start;
        start.buildId = BuildId();
        start.content = HashContent(setup_.assets, setup_.scene);
        start.startIndex = setup_.startIndex;
        start.scene = setup_.scene;
        start.seed = setup_.seed;
        start.dt = setup_.dt;
        start.screen = setup_.screen;
        start.insets = ember::Canvas::GetSafeInsets();
        start.settings = settings_->All();
        recorder_.Begin(start.screen, start.insets);
        recordStart_ = std::move(start);
    }
    try {
        session_ = std::make_unique<GameSession>(
            ember::EngineServices{*settings_, log_, platform.analytics, platform.haptics, input}, setup_.seed,
            setup_.assets);
    } catch (const ember::SceneError& e) {
        error_ = e.what();
        return false;
    }
    ember::Engine& engine = session_->Engine();
    // Screen, step and probes are in place before the scene loads, so whatever runs during loading
    // already meets them.
    engine.SetScreen(setup_.screen);
    engine.SetFixedDeltaTime(setup_.dt);
    if (trace_) {
        trace_->Attach(engine);
        AddGameTraceProbes(*trace_, engine);
        AddWatchProbes(*trace_, engine, std::move(setup_.watches));
    }
    const bool started = setup_.scene ? session_->StartFile(*setup_.scene) : session_->Start(setup_.startIndex);
    if (!started) {
        error_ = engine.LastLoadError().value_or("the scene did not load");
        return false;
    }
    return true;
}

// Needs an Open that returned true. A scene that fails to load makes this false only after the
// frame has run and its trace has been closed.
bool GameSessionHost::Step() {
    ember::Engine& engine = session_->Engine();
    if (player_) {
        ReplayFrame f;
        // Once the recording has no more frames nothing is set, so the last frame's screen, insets
        // and input stay in force.
        if (player_->Advance(f)) {
            engine.SetScreen(f.screen);
            SetCanvasInsets(f.insets);
            replayInput_.Set(f);
        }
    }
    ReplayFrame recorded;
    // Screen and insets are noted as the frame starts with them; pointer and keys are read after
    // it, from the source it used.
    if (recordStart_) {
        recorded.screen = engine.Screen();
        recorded.insets = ember::Canvas::GetSafeInsets();
    }
    // The mix up to this frame's time, before its cues: a cue of the frame at time t is
    // heard from sample t on. Outside the frame, so the mix cannot change what the game does.
    engine.Audio().RenderUntil(engine.Time().time + static_cast<double>(setup_.dt));
    engine.Frame(setup_.dt);
    if (recordStart_) {
        const ember::InputSource& input = engine.Input();
        recorded.pointer = input.Pointer();
        // One bit per key: keys 0 and 3 held give 1 + 8 = 9. The byte has room for keys 0 to 7.
        for (std::size_t k = 0; k < ember::kKeyCount; ++k)
            if (input.KeyDown(static_cast<ember::Key>(k))) recorded.keys |= static_cast<uint8_t>(1u << k);
        recorder_.Record(recorded);
    }
    if (trace_) trace_->EndFrame();
    if (engine.LastLoadError()) {
        error_ = *engine.LastLoadError();
        return false;
    }
    return true;
}

// Closes the trace with the length and hash of the sound mixed so far, so two runs can be compared
// by one line. Does nothing without a trace or a session.
void GameSessionHost::EndRun() {
    if (!trace_ || !session_) return;
    const ember::audio::AudioSystem& audio = session_->Engine().Audio();
    trace_->Write("audio", "\"samples\":" + std::to_string(audio.FramesRendered()) + ",\"hash\":\"" + audio.HashHex() +
                               "\"");
}

// Rounded because a float step is rarely exact: 1 s at 1/60 comes to just under 60, which
// truncation would make 59. A replay brings its own step, so ask after Open.
long GameSessionHost::StepsIn(float seconds) const {
    return std::lround(static_cast<double>(seconds) / static_cast<double>(setup_.dt));
}

// The object is looked up when the call is due, in the scene active then. A call that finds no
// object or operation is logged with its script line and the run goes on.
void GameSessionHost::RunScriptCall(const ember::InputEvent& e) {
    const std::string line = "input script line " + std::to_string(e.line) + ": ";
    ember::GameObject* object = Engine().ActiveScene().Find(e.path);
    if (!object) {
        log_.Error(line + "no object \"" + e.path + "\" in the scene");
        return;
    }
    // What a button wired to this object and operation would call: the first component that has it.
    for (const auto& c : object->Components())
        if (c->IsAlive() && c->InvokeOperation(e.operation)) return;
    log_.Error(line + "object \"" + e.path + "\" has no operation \"" + e.operation + "\"");
}

// Also false when there is no script, so it cannot tell the end of a live run or a replay.
bool GameSessionHost::ScriptFinished() const { return scripted_ && scripted_->Finished(); }

} // namespace emberlane

namespace emberlane {

// Ignored during a replay, whose frames bring their own screen, and before there is a session,
// when the setup's screen applies.
void GameSessionHost::SetScreen(ember::ScreenSize screen) {
    if (!player_ && session_) session_->Engine().SetScreen(screen);
}

// Needs no session, so insets set before Open are already in the start of a recording.
void GameSessionHost::SetSafeInsets(ember::SafeInsets insets) {
    if (!player_) SetCanvasInsets(insets);
}

// Empty when nothing is recorded or the recorder is full. The start is copied, not moved, so this
// can be called again as the run goes on.
std::optional<Replay> GameSessionHost::Recording() const {
    if (!recordStart_ || recorder_.Full()) return std::nullopt;
    Replay r = *recordStart_;
    r.frames = recorder_.Frames();
    r.input = recorder_.Bytes();
    return r;
}

} // namespace emberlane
