#include "game/ui/ShowNHideMove.hpp"

#include "engine/Engine.hpp"
#include "engine/routines/Tween.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/RectTransform.hpp"

#include <algorithm>
#include <array>

namespace emberlane {

void ShowNHideMove::VisitFields(ember::FieldVisitor& v) {
    v("_up", _up);
    v("_down", _down);
    v("_left", _left);
    v("_right", _right);
    v("offset", offset);
    v("_showTime", _showTime);
    v("_hideTime", _hideTime);
    v("_moveCurve", _moveCurve);
    v("_isStarting", _isStarting);
}

std::array<ShowNHideMove::Edge, 4> ShowNHideMove::Edges() {
    // Always in this order: up, down, left, right.
    return {{{&_up, &_upStartPos, &_upEndPos, {0, offset, 0}},
             {&_down, &_downStartPos, &_downEndPos, {0, -offset, 0}},
             {&_left, &_leftStartPos, &_leftEndPos, {-offset, 0, 0}},
             {&_right, &_rightStartPos, &_rightEndPos, {offset, 0, 0}}}};
}

void ShowNHideMove::Start() {
    // A call that came before the first frame (on a panel switched on to hide) keeps
    // its routine.
    if (!_movingRoutine.IsLive()) _movingRoutine = {};
    bool empty = true;
    for (const Edge& e : Edges()) empty = empty && e.shown->empty() && e.hidden->empty();
    if (empty) {
        SetStartPos();
        SetEndPos();
    }
    if (!_isStarting) (void)Hide(true);
}

namespace {
ember::Vec3 LocalOf(const ember::Ref<ember::RectTransform>& ref) {
    const ember::RectTransform* rt = ref.Get();
    return rt ? rt->GetTransform().LocalPosition() : ember::Vec3{};
}
} // namespace

void ShowNHideMove::SetStartPos() {
    for (const Edge& e : Edges())
        for (const auto& ref : *e.elements) e.shown->push_back(LocalOf(ref));
}

void ShowNHideMove::SetEndPos() {
    for (const Edge& e : Edges())
        for (const auto& ref : *e.elements) e.hidden->push_back(LocalOf(ref) + e.push);
}

void ShowNHideMove::ResetStartPos() {
    for (const Edge& e : Edges()) {
        e.shown->resize(e.elements->size());
        for (std::size_t i = 0; i < e.elements->size(); ++i) (*e.shown)[i] = LocalOf((*e.elements)[i]);
    }
}

void ShowNHideMove::ResetEndPos() {
    for (const Edge& e : Edges()) {
        e.hidden->resize(e.elements->size());
        for (std::size_t i = 0; i < e.elements->size(); ++i) (*e.hidden)[i] = LocalOf((*e.elements)[i]) + e.push;
    }
}

void ShowNHideMove::RecalculateEdgePositions() {
    bool any = false;
    for (const Edge& e : Edges()) any = any || !e.shown->empty() || !e.hidden->empty();
    if (any) {
        ResetStartPos();
        ResetEndPos();
    } else {
        SetStartPos();
        SetEndPos();
    }
}

void ShowNHideMove::PlaceBetween(Target from, float p) {
    for (const Edge& e : Edges()) {
        const Positions& a = from == Target::Shown ? *e.shown : *e.hidden;
        const Positions& b = from == Target::Shown ? *e.hidden : *e.shown;
        // An element added after the first frame has no stored places: it stays put.
        const std::size_t n = std::min({e.elements->size(), a.size(), b.size()});
        for (std::size_t i = 0; i < n; ++i)
            if (ember::RectTransform* rt = (*e.elements)[i].Get())
                rt->GetTransform().SetLocalPosition(p == 1.0f ? b[i] : a[i] + (b[i] - a[i]) * p);
    }
}

void ShowNHideMove::PlaceAll(Target target) { PlaceBetween(target == Target::Shown ? Target::Hidden : Target::Shown, 1.0f); }

float ShowNHideMove::Show(bool isMomentum) {
    if (isMomentum) {
        PlaceAll(Target::Shown);
        return 0;
    }
    // A move stopped from outside (its object switched off) no longer holds the guard.
    if (!_movingRoutine.IsLive()) _movingRoutine = StartRoutine(Moving(true));
    return _showTime;
}

float ShowNHideMove::Hide(bool isMomentum) {
    if (isMomentum) {
        PlaceAll(Target::Hidden);
        return 0;
    }
    if (!_movingRoutine.IsLive()) _movingRoutine = StartRoutine(Moving(false));
    return _hideTime;
}

ember::Routine ShowNHideMove::Moving(bool isShow) {
    const Target from = isShow ? Target::Hidden : Target::Shown;
    if (moveObserver) moveObserver(*this, isShow, MovePhase::Start);
    // Always from the stored positions of the other state, not from where the elements
    // are; the curve's progress is clamped, so an overshoot holds them on the target.
    co_await ember::tween::Steps(
        isShow ? _showTime : _hideTime, [this, from](float p) { PlaceBetween(from, p); },
        {.curve = &_moveCurve, .writeEnd = false});
    // Exactly on the target, which interpolating to 1 need not give in floats.
    PlaceAll(isShow ? Target::Shown : Target::Hidden);
    _movingRoutine = {};
    if (moveObserver) moveObserver(*this, isShow, MovePhase::End);
}

EMBER_REGISTER_COMPONENT(ShowNHideMove);

} // namespace emberlane
