#pragma once
// A three-lane track for the lane runner and the flame follower: a straight centre
// spline, lane followers two units apart, the flame riding on lane 1, a lane runner,
// and idle senders (a fire keeper, obstacles of each kind, a lantern) whose components
// are switched off so that they only mark who published a message.
#include "engine/animation/Animator.hpp"
#include "engine/splines/SplineFollower.hpp"
#include "game/core/Messages.hpp"
#include "game/fire/FireKeeper.hpp"
#include "game/run/FollowerSpline.hpp"
#include "game/run/Following.hpp"
#include "game/run/Positioneer.hpp"
#include "game/track/GapObstacle.hpp"
#include "game/track/Lantern.hpp"
#include "game/track/NestObstacle.hpp"
#include "game/track/Obstacle.hpp"
#include "support/TestEngine.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace emberlane::test {

struct RunSceneOptions {
    bool lockLeft = false;
    bool lockRight = false;
    std::string following = R"("_positioningCurve": "linear", "_rotatingCurve": "linear")";
    std::string extraObjects; // appended to the object list, each preceded by a comma
};

inline std::string RunScene(const RunSceneOptions& o = {}) {
    auto lane = [](int i, float offset, const std::string& children) {
        return R"({"name": "Lane)" + std::to_string(i) + R"(", "components": [
            {"type": "SplineFollower", "spline": "Path", "lateralOffset": )" + std::to_string(offset) + R"(},
            {"type": "FollowerSpline"},
            {"type": "BoxCollider", "moving": true, "size": [1, 1, 1]}]
            )" + children + "}";
    };
    const std::string flame = R"(, "children": [{"name": "Flame", "components": [
            {"type": "Animator", "bools": ["Running"], "triggers": ["Jump", "Dance"]},
            {"type": "FireAnimController"},
            {"type": "Following", "_fireAnim": "Lane1/Flame", )" + o.following + R"(}]}])";
    return R"({"name": "Run fixture", "objects": [
        {"name": "Path", "components": [{"type": "Spline"}], "children": [
            {"name": "N0", "position": [0, 0, 0]}, {"name": "N1", "position": [0, 0, 500]}]},
        )" + lane(0, -2, "") + ",\n" + lane(1, 0, flame) + ",\n" + lane(2, 2, "") + R"(,
        {"name": "Runner", "components": [{"type": "Positioneer",
            "_splineFollowers": ["Lane0", "Lane1", "Lane2"], "_fire": "Lane1/Flame",
            "_lockLeft": )" + (o.lockLeft ? "true" : "false") + R"(, "_lockRight": )" + (o.lockRight ? "true" : "false") + R"(}]},
        {"name": "Keeper", "components": [{"type": "FireKeeper", "enabled": false}]},
        {"name": "Rock", "components": [{"type": "Obstacle", "enabled": false}]},
        {"name": "Nest", "components": [{"type": "NestObstacle", "enabled": false}]},
        {"name": "Hole", "components": [{"type": "GapObstacle", "enabled": false}]},
        {"name": "Lamp", "components": [{"type": "Lantern", "enabled": false}]},
        {"name": "Gap", "active": false, "components": [
            {"type": "GapObstacle", "enabled": false},
            {"type": "BoxCollider", "moving": true, "size": [1, 1, 4]}]},
        {"name": "Gap2", "active": false, "components": [
            {"type": "GapObstacle", "enabled": false},
            {"type": "BoxCollider", "moving": true, "size": [1, 1, 4]}]})" +
           o.extraObjects + "\n]}";
}

// Counts the jumps the flame's animation controller is asked for, for the life of the
// counter (the animator's observer is process-wide).
class JumpCounter {
public:
    JumpCounter() {
        ember::Animator::SetObserver([this](const ember::Animator&, std::string_view param, std::string_view kind, bool) {
            if (param == "Jump" && kind == "trigger") ++count;
        });
    }
    ~JumpCounter() { ember::Animator::SetObserver({}); }
    JumpCounter(const JumpCounter&) = delete;
    JumpCounter& operator=(const JumpCounter&) = delete;
    int count = 0;
};

// What a test records of the flame's hops, through the trace's own hook.
struct HopLog {
    struct Hop {
        Following::HopEvent event;
        std::string target;
        uint64_t frame;
    };
    std::vector<Hop> hops;
    explicit HopLog(ember::Engine& engine) {
        Following::hopObserver = [this, &engine](const Following&, Following::HopEvent e, const ember::Transform& target) {
            hops.push_back({e, target.Object().Name(), engine.Time().frame});
        };
    }
    ~HopLog() { Following::hopObserver = nullptr; }
    HopLog(const HopLog&) = delete;
    HopLog& operator=(const HopLog&) = delete;
};

struct RunWorld {
    ember::test::TestEngine t;

    explicit RunWorld(const RunSceneOptions& o = {}, uint64_t seed = 1) : t(seed) {
        t.LoadScene(RunScene(o));
        t.Frames(1); // first-frame handlers
    }

    Positioneer& Runner() { return t.Find<Positioneer>("Runner"); }
    Following& Flame() { return t.Find<Following>("Lane1/Flame"); }
    ember::Transform& FlameTransform() { return t.Object("Lane1/Flame").GetTransform(); }
    ember::Transform& Lane(int i) { return t.Object("Lane" + std::to_string(i)).GetTransform(); }
    FollowerSpline& LaneFollower(int i) { return t.Find<FollowerSpline>("Lane" + std::to_string(i)); }
    ember::SplineFollower& Spline(int i) { return t.Find<ember::SplineFollower>("Lane" + std::to_string(i)); }
    ember::Component& Sender(std::string_view path) { return t.Object(path).GetTransform(); }

    template <class M>
    void Publish(std::string_view sender, typename M::Type type, ember::Payload data = {}) {
        // Any component of the object will do: receivers ask what the object carries.
        t.Get().Bus().Publish(M(&Sender(sender), type, data));
    }
    void Swipe(float x) { Publish<InputMessage>("Runner", InputMessage::Type::INPUT_X_CHANGED, ember::Payload::Float(x)); }
    void Start() { Publish<GameMessage>("Runner", GameMessage::Type::START_GAME); }
    void Extinguish() { Publish<FireMessage>("Keeper", FireMessage::Type::FIRE_EXTINGUISHED); }

    // Puts a gap's collider over lane `lane` (or takes it away with -1); the contact
    // changes at the next physics step.
    void GapOver(int lane, std::string_view which = "Gap") {
        ember::GameObject& gap = t.Object(which);
        if (lane < 0) {
            gap.GetTransform().SetPosition({0, 0, -100});
            return;
        }
        gap.GetTransform().SetPosition(Lane(lane).Position());
        gap.SetActive(true);
    }
};

} // namespace emberlane::test
