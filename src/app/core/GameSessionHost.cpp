/*
 * Builds a run from its setup, steps it and takes it down in a fixed order. Open must succeed
 * before Step, since Step uses the session without checking for it. Both report failure by
 * returning false and leaving the reason in error_.
 */
#include "app/core/GameSessionHost.hpp"

#include "app/core/TraceProbes.hpp"
#include "engine/scene/SceneError.hpp"

#include <cmath>

namespace emberlane {

GameSessionHost::~GameSessionHost() {
    // The trace lets go of the engine's services before the engine goes.
    trace_.reset();
    // Reset by hand while the settings, input and log that the engine was given still exist.
    session_.reset();
}

bool GameSessionHost::Open(SessionSetup setup, SessionPlatform platform) {
    setup_ = std::move(setup);
    if (setup_.trace) trace_ = std::make_unique<Trace>(log_, setup_.trace);
    settings_ = platform.settings(log_);
    // The events are moved out of setup_, so from here on scripted_ tells whether the run is
    // scripted.
    if (setup_.script) scripted_ = std::make_unique<ember::ScriptedInput>(std::move(*setup_.script));
    ember::InputSource& input = scripted_ ? static_cast<ember::InputSource&>(*scripted_) : pointer_;
    try {
        session_ = std::make_unique<GameSession>(
            ember::EngineServices{*settings_, log_, platform.analytics, platform.haptics, input}, setup_.seed,
            setup_.assets);
    } catch (const ember::SceneError& e) {
        error_ = e.what();
        return false;
    }
    ember::Engine& engine = session_->Engine();
    engine.SetScreen(setup_.screen);
    engine.SetFixedDeltaTime(setup_.dt);
    if (trace_) {
        trace_->Attach(engine);
        AddGameTraceProbes(*trace_, engine);
        AddWatchProbes(*trace_, engine, std::move(setup_.watches));
    }
    // A scene file wins over startIndex.
    const bool started = setup_.scene ? session_->StartFile(*setup_.scene) : session_->Start(setup_.startIndex);
    if (!started) {
        error_ = engine.LastLoadError().value_or("the scene did not load");
        return false;
    }
    return true;
}

bool GameSessionHost::Step() {
    ember::Engine& engine = session_->Engine();
    engine.Frame(setup_.dt);
    if (trace_) trace_->EndFrame();
    // Checked after the trace's EndFrame, so the frame in which a load failed is still recorded.
    if (engine.LastLoadError()) {
        error_ = *engine.LastLoadError();
        return false;
    }
    return true;
}

long GameSessionHost::StepsIn(float seconds) const {
    // Rounds because float steps rarely divide evenly: 0.9 s at 1/50 comes out just under 45, and
    // truncating would lose a step.
    return std::lround(static_cast<double>(seconds) / static_cast<double>(setup_.dt));
}

bool GameSessionHost::ScriptFinished() const { return scripted_ && scripted_->Finished(); }

} // namespace emberlane
