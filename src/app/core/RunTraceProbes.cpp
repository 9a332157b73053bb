#include "app/core/HeapCount.hpp"
#include "app/core/Trace.hpp"

#include "engine/scene/GameObject.hpp"
#include "game/run/Following.hpp"
#include "game/run/Positioneer.hpp"

#include <memory>
#include <optional>

namespace emberlane {

namespace {

const char* CauseName(Positioneer::ShiftCause c) { return c == Positioneer::ShiftCause::Swipe ? "swipe" : "knockback"; }

const char* RefusalName(Positioneer::Refusal r) {
    switch (r) {
    case Positioneer::Refusal::Edge: return "edge";
    case Positioneer::Refusal::Locked: return "locked";
    case Positioneer::Refusal::Gap: return "gap";
    case Positioneer::Refusal::None: break;
    }
    return "none";
}

const char* SideName(int side) { return side < 0 ? "left" : side > 0 ? "right" : "none"; }

// The run hooks point into this trace; they are taken down with it.
struct HookGuard {
    ~HookGuard() {
        Positioneer::shiftObserver = nullptr;
        Positioneer::knockBackObserver = nullptr;
        Following::hopObserver = nullptr;
    }
};

} // namespace

// What a designer follows a run's lanes by. Record kinds:
//   "lane"      after every shift attempt, accepted or refused:
//               {"cause":"swipe"|"knockback","delta":x,"from":1,"lane":2,"accepted":true}
//               and, when refused, "refused":"edge"|"locked"|"gap" (then lane == from).
//               "lane" is the logical lane after the attempt.
//   "knockback" when an obstacle hits the runner, before the shift it causes:
//               {"lane":1,"r":0.73,"side":"left"|"right"|"none"}; "r" only on the middle
//               lane, the one lane where the side is drawn.
//   "hop"       when the flame starts a hop and when it lands:
//               {"phase":"start"|"land","flame":"Track/Lane1/Flame","target":"Track/Lane2"}
//   "speed"     the run speed of the lane runner, in the frames in which it changed:
//               {"value":3}
void AddRunTraceProbes(Trace& trace, ember::Engine& engine) {
    Positioneer::shiftObserver = [&trace](const Positioneer&, const Positioneer::ShiftAttempt& a) {
        const UncountedHeapScope uncounted;
        std::string f = "\"cause\":" + Trace::Quote(CauseName(a.cause)) + ",\"delta\":" + Trace::Number(a.xDelta) +
                        ",\"from\":" + std::to_string(a.from) + ",\"lane\":" + std::to_string(a.to) +
                        ",\"accepted\":" + (a.refusal == Positioneer::Refusal::None ? "true" : "false");
        if (a.refusal != Positioneer::Refusal::None) f += ",\"refused\":" + Trace::Quote(RefusalName(a.refusal));
        trace.Write("lane", f);
    };
    Positioneer::knockBackObserver = [&trace](const Positioneer&, const Positioneer::KnockBack& k) {
        const UncountedHeapScope uncounted;
        std::string f = "\"lane\":" + std::to_string(k.lane);
        if (k.drew) f += ",\"r\":" + Trace::Number(k.r);
        f += ",\"side\":" + Trace::Quote(SideName(k.side));
        trace.Write("knockback", f);
    };
    Following::hopObserver = [&trace](const Following& flame, Following::HopEvent e, const ember::Transform& target) {
        const UncountedHeapScope uncounted;
        trace.Write("hop", std::string("\"phase\":") + (e == Following::HopEvent::Started ? "\"start\"" : "\"land\"") +
                               ",\"flame\":" + Trace::Quote(flame.Object().Path()) +
                               ",\"target\":" + Trace::Quote(target.Object().Path()));
    };

    struct SpeedState {
        ember::Ref<Positioneer> runner;
        std::optional<float> written;
        std::shared_ptr<HookGuard> guard = std::make_shared<HookGuard>();
    };
    trace.AddFrameProbe("speed", [&engine, state = SpeedState{}](std::string& fields) mutable {
        if (!state.runner) {
            state.written.reset();
            state.runner = engine.ActiveScene().FindFirstActive<Positioneer>();
            if (!state.runner) return false;
        }
        const float speed = state.runner->CurrentSpeed();
        if (state.written && *state.written == speed) return false;
        state.written = speed;
        fields += "\"value\":";
        fields += Trace::Number(speed);
        return true;
    });
}

} // namespace emberlane
