#pragma once
// Keeps the visible flame on the lane follower it rides, keeps its orientation, hops it
// to another lane follower when the lane runner asks and turns it smoothly at bends.
// Freezes at extinction and lets go of the flame when the finish sequence starts.
#include "engine/math/AnimationCurve.hpp"
#include "engine/math/Quat.hpp"
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

#include <functional>

namespace ember {
class Transform;
}

namespace emberlane {

class FireAnimController;

class Following final : public ember::Component {
    EMBER_COMPONENT(Following)
public:
    void VisitFields(ember::FieldVisitor& v) override;

    // Starts a hop towards `newPosition`; false, with nothing done, while a hop runs or
    // after the flame has stopped moving.
    bool SetNewPosition(ember::Transform& newPosition);
    // Starts a turn of the base orientation towards a world rotation.
    void SetNewDirection(ember::Quat globalDirection);

    bool IsChangingPosition() const { return _isChangingPosition; }
    bool IsAbleToMove() const { return _isAbleToMove; }
    ember::Quat CurrentDirection() const { return _currentDirection; }
    ember::Transform* CurrentTransform() const { return _currentTransform.Get(); }

    // Told of every accepted hop (at its start, with the target) and of its landing; set
    // only by the run trace, so designers can follow the flame.
    enum class HopEvent { Started, Landed };
    static inline std::function<void(const Following&, HopEvent, const ember::Transform& target)> hopObserver;

protected:
    void Start() override;

private:
    void KeepDirection();
    void KeepPosition();
    ember::Routine LerpingDirection(ember::Quat globalDirection);
    ember::Routine LerpingPosition(ember::Ref<ember::Transform> newPosition);

    ember::Quat _currentDirection{};
    ember::Vec3 _eulerAdding{};
    float _rotatingTime = 0.6f;
    ember::AnimationCurve _rotatingCurve;
    ember::Vec3 _followOffset{};
    float _positioningTime = 0.2f;
    ember::AnimationCurve _positioningCurve;
    ember::Ref<FireAnimController> _fireAnim;
    ember::Ref<ember::Transform> _currentTransform;
    bool _isChangingPosition = false;
    bool _isAbleToMove = true;
    ember::SubscriptionBag _disposables;
};

} // namespace emberlane
