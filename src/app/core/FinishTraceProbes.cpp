#include "app/core/Trace.hpp"

#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/finish/Finisher.hpp"

#include <optional>

namespace emberlane {

// What a designer follows the end of a level by. Record kinds:
//   "minigame"  the finish mini-game's progress, in the frames in which it moved:
//               {"progress":0.46}; nothing while it waits for the flame.
//   "camera"    the rig the camera shows, at the first frame of a scene and whenever it
//               changes: {"rig":"Finish/Finish Rig"}.
void AddFinishTraceProbes(Trace& trace, ember::Engine& engine) {
    struct GameState {
        ember::Ref<Finisher> finisher;
        float written = 0;
    };
    trace.AddFrameProbe("minigame", [&engine, state = GameState{}](std::string& fields) mutable {
        if (!state.finisher) {
            state.finisher = engine.ActiveScene().FindFirstActive<Finisher>();
            if (!state.finisher) return false;
            state.written = state.finisher->CurrentDecayProgress(); // the start value is the scene's
        }
        const float value = state.finisher->CurrentDecayProgress();
        if (value == state.written) return false;
        state.written = value;
        fields += "\"progress\":";
        fields += Trace::Number(value);
        return true;
    });

    struct CameraState {
        ember::Ref<ember::CameraBrain> brain;
        ember::Ref<ember::VirtualCamera> written;
        bool any = false;
    };
    trace.AddFrameProbe("camera", [&engine, state = CameraState{}](std::string& fields) mutable {
        if (!state.brain) {
            state.any = false;
            state.brain = engine.ActiveScene().FindFirstActive<ember::CameraBrain>();
            if (!state.brain) return false;
        }
        ember::VirtualCamera* live = state.brain->LiveCamera();
        if (state.any && live == state.written.Get()) return false;
        if (!live && !state.any) return false;
        state.any = true;
        state.written = ember::Ref<ember::VirtualCamera>(live);
        fields += "\"rig\":";
        fields += live ? Trace::Quote(live->Object().Path()) : std::string("null");
        return true;
    });
}

} // namespace emberlane
