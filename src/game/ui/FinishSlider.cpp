/*
 * Moves an arrow along the straight line between two marks, reading both marks afresh on each
 * call, so a mark that has moved counts from the next call.
 */
#include "game/ui/FinishSlider.hpp"

#include "engine/math/MathUtil.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "engine/ui/RectTransform.hpp"

namespace emberlane {

void FinishSlider::VisitFields(ember::FieldVisitor& v) {
    v("_start", _start);
    v("_end", _end);
    v("_arrow", _arrow);
}

void FinishSlider::VisitNeeds(ember::SceneNeeds& n) const {
    n.Reference("_start", _start);
    n.Reference("_end", _end);
    n.Reference("_arrow", _arrow);
}

void FinishSlider::SetArrow(float percent) {
    ember::RectTransform* start = _start.Get();
    ember::RectTransform* end = _end.Get();
    ember::RectTransform* arrow = _arrow.Get();
    if (!start || !end || !arrow) return;
    const float p = ember::Clamp01(percent);
    const ember::Vec3 s = start->PivotPoint();
    // With the start pivot at x = 100, the end pivot at x = 500 and percent 0.25, the arrow's
    // pivot lands at x = 200.
    arrow->SetPivotPoint(s + (end->PivotPoint() - s) * p);
}

EMBER_REGISTER_COMPONENT(FinishSlider);

} // namespace emberlane
