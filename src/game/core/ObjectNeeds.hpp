#pragma once
// For VisitNeeds: a component of class T (a derived one counts) on the component's own
// object, such as the collider whose contacts a pickup listens to or the rig a camera
// script drives. `T::kTypeName` names it in the report; a collider is named for both
// of its shapes.
#include "engine/physics/Collider.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"

#include <string>
#include <string_view>
#include <type_traits>

namespace emberlane {

template <class T>
void NeedOnObject(ember::SceneNeeds& n, const ember::Component& self, std::string_view why) {
    if (self.Object().GetComponent<T>() != nullptr) return;
    // Appended piece by piece: GCC 12 at -O3 mistakes literal + string chains for
    // overlapping copies.
    std::string what = "needs a ";
    if constexpr (std::is_same_v<T, ember::Collider>) what += "BoxCollider or SphereCollider";
    else what += T::kTypeName;
    what += " on its object ";
    what += why;
    n.Problem({}, what);
}

} // namespace emberlane
