#include "engine/camera/Camera.hpp"

#include "engine/Engine.hpp"
#include "engine/math/DetMath.hpp"
#include "engine/math/MathUtil.hpp"

namespace ember {

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Transform& t = GetTransform();
    const Vec3 local = t.Rotation().Inverse() * (world - t.Position());
    const ScreenSize screen = Engine::Current().Screen();
    const float aspect = screen.width / screen.height;
    const float half = fieldOfView * 0.5f * kDegToRad;
    // The cotangent of half the vertical angle: at 60 degrees it is about 1.732, so a point 30
    // degrees above the axis gets ndcY 1, the top edge.
    const float f = det::Cos(half) / det::Sin(half);
    // At or behind the camera plane the division has no useful result, so x and y fall back to the
    // screen centre; z tells callers which case they got.
    if (local.z <= 1e-6f) return {screen.width * 0.5f, screen.height * 0.5f, local.z};
    const float ndcX = local.x * f / (aspect * local.z);
    const float ndcY = local.y * f / local.z;
    return {(ndcX * 0.5f + 0.5f) * screen.width, (ndcY * 0.5f + 0.5f) * screen.height, local.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
    const ScreenSize s = Engine::Current().Screen();
    return {screen.x / s.width, screen.y / s.height, screen.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
    const ScreenSize s = Engine::Current().Screen();
    return {viewport.x * s.width, viewport.y * s.height, viewport.z};
}

Camera* Camera::Main() {
    // The same choice as a walk over every camera in object order (the first enabled one
    // marked main, else the first enabled one), but it stops at the main camera instead of
    // listing every object's components first: a level's camera stands near the top of
    // its file, and starts that look it up should not cost a walk over the whole level.
    const Scene& scene = Engine::Current().ActiveScene();
    Camera* first = nullptr;
    for (const auto& o : scene.Objects()) {
        if (o->IsDestroyPending() || !o->ActiveInHierarchy()) continue;
        for (const auto& c : o->Components()) {
            auto* camera = ComponentCast<Camera>(c.get());
            if (!camera || !c->IsAlive() || !camera->Enabled()) continue;
            if (camera->isMain) return camera;
            if (!first) first = camera;
        }
    }
    return first;
}

} // namespace ember
