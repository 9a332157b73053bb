#pragma once
// Where a thing is on the HUD: the overlay canvas's "world position" is a position on
// the screen in canvas pixels, depth 0. A UI element is at its pivot; anything else
// (a 3D object used as a destination) answers its plain world position.
#include "engine/math/Vec3.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/RectTransform.hpp"

namespace emberlane {

inline ember::Vec3 ScreenPointOf(const ember::GameObject& object) {
    if (const auto* rt = object.GetComponent<ember::RectTransform>()) return rt->PivotPoint();
    return object.GetTransform().Position();
}

inline void PlaceAtScreenPoint(ember::GameObject& object, ember::Vec3 p) {
    if (auto* rt = object.GetComponent<ember::RectTransform>()) rt->SetPivotPoint(p);
    else object.GetTransform().SetPosition({p.x, p.y, 0});
}

} // namespace emberlane
