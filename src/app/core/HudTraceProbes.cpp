#include "app/core/HeapCount.hpp"
#include "app/core/Trace.hpp"

#include "engine/scene/GameObject.hpp"
#include "game/ui/FlyingObject.hpp"
#include "game/ui/MoneyCounter.hpp"
#include "game/ui/ShowNHideMove.hpp"
#include "game/ui/ShowNHideOpacity.hpp"

#include <memory>

namespace emberlane {

namespace {

// The HUD hooks point into this trace; they are taken down with it.
struct HudHookGuard {
    ~HudHookGuard() {
        MoneyCounter::moneyObserver = nullptr;
        FlyingObject::flightObserver = nullptr;
        ShowNHideMove::moveObserver = nullptr;
        ShowNHideOpacity::fadeObserver = nullptr;
    }
};

// Appended piece by piece: GCC 12 at -O3 takes "literal" + string&& for an overlapping
// copy (a false -Wrestrict).
std::string Point(ember::Vec3 p) {
    std::string out = "[";
    out += Trace::Number(p.x);
    out += ',';
    out += Trace::Number(p.y);
    out += ']';
    return out;
}

} // namespace

// What a designer follows the HUD by. Record kinds:
//   "money"  the money counter's count after every change: {"counter":"HUD/...","value":3}
//   "coin"   a flying coin's launch and landing, in canvas pixels:
//            {"phase":"launch"|"land","coin":"HUD/Coins/Coin0","from":[x,y],"to":[x,y],
//             "money":"add"|"remove"} (a removing coin takes its money at launch, an adding
//            one brings it on landing)
//   "panel"  a panel's animated show or hide, when it starts and when it ends:
//            {"panel":"HUD/FireScreen","move":"show"|"hide","phase":"start"|"end"}; fades
//            say "fade" instead of "move".
void AddHudTraceProbes(Trace& trace, ember::Engine& /*engine*/) {
    MoneyCounter::moneyObserver = [&trace](const MoneyCounter& counter) {
        const UncountedHeapScope uncounted;
        trace.Write("money", "\"counter\":" + Trace::Quote(counter.Object().Path()) +
                                 ",\"value\":" + std::to_string(counter.CurrentMoney()));
    };
    FlyingObject::flightObserver = [&trace](const FlyingObject& coin, FlyingObject::FlightPhase phase, ember::Vec3 from,
                                            ember::Vec3 to, bool isRemove) {
        const UncountedHeapScope uncounted;
        trace.Write("coin", std::string("\"phase\":") +
                                (phase == FlyingObject::FlightPhase::Launch ? "\"launch\"" : "\"land\"") +
                                ",\"coin\":" + Trace::Quote(coin.Object().Path()) + ",\"from\":" + Point(from) +
                                ",\"to\":" + Point(to) + ",\"money\":" + (isRemove ? "\"remove\"" : "\"add\""));
    };
    ShowNHideMove::moveObserver = [&trace](const ShowNHideMove& panel, bool isShow, ShowNHideMove::MovePhase phase) {
        const UncountedHeapScope uncounted;
        trace.Write("panel", "\"panel\":" + Trace::Quote(panel.Object().Path()) + ",\"move\":" +
                                 (isShow ? "\"show\"" : "\"hide\"") + ",\"phase\":" +
                                 (phase == ShowNHideMove::MovePhase::Start ? "\"start\"" : "\"end\""));
    };
    ShowNHideOpacity::fadeObserver = [&trace](const ShowNHideOpacity& fader, bool isShow,
                                              ShowNHideOpacity::FadePhase phase) {
        const UncountedHeapScope uncounted;
        trace.Write("panel", "\"panel\":" + Trace::Quote(fader.Object().Path()) + ",\"fade\":" +
                                 (isShow ? "\"show\"" : "\"hide\"") + ",\"phase\":" +
                                 (phase == ShowNHideOpacity::FadePhase::Start ? "\"start\"" : "\"end\""));
    };
    // Holds the guard for as long as the trace keeps its probes; writes nothing itself.
    trace.AddFrameProbe("hud", [guard = std::make_shared<HudHookGuard>()](std::string&) { return false; });
}

} // namespace emberlane
