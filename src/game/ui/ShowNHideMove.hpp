#pragma once
// Shows and hides a HUD panel by sliding its elements out of view towards the screen's
// edges and back. The positions the designer laid out are the shown ones; each edge
// group's hidden positions are those pushed `offset` along its axis (up +y, down -y,
// left -x, right +x). Animated moves return their duration so a caller can wait; one
// asked while another runs is dropped (and still returns the duration).
#include "engine/math/AnimationCurve.hpp"
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

#include <array>
#include <functional>
#include <vector>

namespace ember {
class RectTransform;
}

namespace emberlane {

class ShowNHideMove final : public ember::Component {
    EMBER_COMPONENT(ShowNHideMove)
public:
    void VisitFields(ember::FieldVisitor& v) override;

    // isMomentum: jump there at once (returns 0); otherwise slide, unless a move runs.
    float Show(bool isMomentum);
    float Hide(bool isMomentum);
    // The elements' current places become the shown positions.
    void RecalculateEdgePositions();

    bool IsMoving() const { return _movingRoutine.IsLive(); }
    float ShowTime() const { return _showTime; }
    float HideTime() const { return _hideTime; }

    // Heard when an animated show or hide starts and when it lands (the trace). Not
    // heard for dropped calls or instant jumps.
    enum class MovePhase { Start, End };
    static inline std::function<void(const ShowNHideMove&, bool isShow, MovePhase)> moveObserver;

protected:
    void Start() override;

private:
    enum class Target { Shown, Hidden };
    using Group = std::vector<ember::Ref<ember::RectTransform>>;
    using Positions = std::vector<ember::Vec3>;
    // One edge group with its two position lists and the push that hides it.
    struct Edge {
        const Group* elements;
        Positions* shown;
        Positions* hidden;
        ember::Vec3 push;
    };
    std::array<Edge, 4> Edges();
    void SetStartPos();
    void SetEndPos();
    void ResetStartPos();
    void ResetEndPos();
    void PlaceAll(Target target);
    // Places every element at from + (to - from) * p, the stored positions.
    void PlaceBetween(Target from, float p);
    ember::Routine Moving(bool isShow);

    std::vector<ember::Ref<ember::RectTransform>> _up;
    std::vector<ember::Ref<ember::RectTransform>> _down;
    std::vector<ember::Ref<ember::RectTransform>> _left;
    std::vector<ember::Ref<ember::RectTransform>> _right;
    std::vector<ember::Vec3> _upStartPos;
    std::vector<ember::Vec3> _downStartPos;
    std::vector<ember::Vec3> _leftStartPos;
    std::vector<ember::Vec3> _rightStartPos;
    std::vector<ember::Vec3> _upEndPos;
    std::vector<ember::Vec3> _downEndPos;
    std::vector<ember::Vec3> _leftEndPos;
    std::vector<ember::Vec3> _rightEndPos;
public:
    float offset = 1000;
private:
    float _showTime = 0;
    float _hideTime = 0;
    ember::AnimationCurve _moveCurve;
    bool _isStarting = false;
    ember::Subscription _movingRoutine;
};

} // namespace emberlane
