#pragma once
// What a virtual camera's pipeline computes each frame, and what its extensions may
// rewrite between stages.
#include "engine/math/Quat.hpp"
#include "engine/math/Vec3.hpp"

namespace ember {

struct CameraState {
    Vec3 rawPosition;
    Quat rawOrientation = Quat::Identity();
    float fieldOfView = 60; // vertical, degrees
};

} // namespace ember
