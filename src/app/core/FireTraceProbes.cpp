#include "app/core/Trace.hpp"

#include "game/fire/FireKeeper.hpp"

#include <optional>

namespace emberlane {

// The fire value, written in the frames in which it differs from the last value
// written for the same keeper: a designer sees every change, and a level's waiting
// time before the start or after the extinction adds no lines. Rage start and end and
// the extinction are messages and appear without a probe.
void AddFireTraceProbes(Trace& trace, ember::Engine& engine) {
    struct State {
        ember::Ref<FireKeeper> keeper;
        std::optional<float> written;
    };
    trace.AddFrameProbe("fire", [&engine, state = State{}](std::string& fields) mutable {
        if (!state.keeper) {
            state.written.reset();
            // Scans only while no keeper is known (the transfer scene, between loads).
            state.keeper = engine.ActiveScene().FindFirstActive<FireKeeper>();
            if (!state.keeper) return false;
        }
        const float value = state.keeper->Value();
        if (state.written && *state.written == value) return false;
        state.written = value;
        fields += "\"value\":";
        fields += Trace::Number(value);
        return true;
    });
}

} // namespace emberlane
