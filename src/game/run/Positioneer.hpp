#pragma once
// The lane runner: owns the row of lane followers, the logical lane, the common run
// speed, the queue of hops the flame still has to make and the two lane locks. Swipes
// and obstacle knock-backs shift the logical lane at once; the flame follows hop by hop.
#include "engine/scene/Component.hpp"
#include "game/track/Spark.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace emberlane {

class FollowerSpline;
class Following;

class Positioneer final : public ember::Component {
    EMBER_COMPONENT(Positioneer)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    // Sets the absolute run speed; factors applied later (rage, sparks) act on it.
    void ChangeSpeed(float speed);

    int32_t CurrentLineIndex() const { return _currentLineIndex; }
    // Swipes refused because a gap lies in the lane asked for, counted, and the way the
    // last one went (-1 left, +1 right): the flame leans that way to show it heard.
    uint32_t GapRefusals() const { return _gapRefusals; }
    int RefusedDirection() const { return _refusedDirection; }
    float CurrentSpeed() const { return _currentSpeed; }
    const std::vector<int32_t>& ShiftQueue() const { return _shiftQueue; }
    int LaneCount() const { return static_cast<int>(_splineFollowers.size()); }

    // Set and cleared by the tutorial prompt.
    bool _lockLeft = false;
    bool _lockRight = false;

    // The knock-back rule on its own: -1 (left), +1 (right) or 0 (stay) for the logical
    // lane, the draw r in [0, 1] (used on the middle lane only) and whether lanes 0, 1
    // and 2 are over a gap. A missing lane counts as over a gap.
    static int KnockBackSide(int32_t lane, float r, bool gap0, bool gap1, bool gap2);

    // Heard by the run trace only, so a designer can follow the logical lane.
    enum class ShiftCause { Swipe, KnockBack };
    enum class Refusal { None, Edge, Locked, Gap };
    struct ShiftAttempt {
        ShiftCause cause;
        float xDelta;
        int32_t from;
        int32_t to; // the logical lane after the attempt
        Refusal refusal;
    };
    struct KnockBack {
        int32_t lane;
        bool drew; // r is meaningful only when drawn (the middle lane)
        float r;
        int side;
    };
    static inline std::function<void(const Positioneer&, const ShiftAttempt&)> shiftObserver;
    static inline std::function<void(const Positioneer&, const KnockBack&)> knockBackObserver;

protected:
    void Start() override;

private:
    void ActualizeSpeed();
    void ChangeMoving(bool isMoving);
    void SetNewTransform(float _xDelta);
    void Shift(float xDelta, ShiftCause cause);
    ember::Routine ExecutingCommands();
    void ObstacleHit();
    bool GapAt(int32_t lane) const;
    void SpeedUp(const Spark::SpeedModifier& modifier);
    ember::Routine MultiplySpeed(float multiplier, float duration);

    std::vector<ember::Ref<FollowerSpline>> _splineFollowers;
    int32_t _currentLineIndex = 1;
    uint32_t _gapRefusals = 0;
    int _refusedDirection = 0;
    int32_t _previousLineIndex = 1;
    ember::Ref<Following> _fire;
    float _currentSpeed = 1.5f;
    float _rageMultiplier = 2;
    std::vector<int32_t> _shiftQueue;
    // (_lockLeft and _lockRight, public, sit here in the field order.)
    ember::SubscriptionBag _executingRoutine;
};

} // namespace emberlane
