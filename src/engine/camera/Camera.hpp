#pragma once
// A perspective camera on an object. The scene's main camera is the first active one
// marked main (or, failing that, the first active camera); it converts between world,
// screen (pixels, origin bottom left) and viewport (0..1) positions.
#include "engine/math/Color.hpp"
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

namespace ember {

class Camera final : public Component {
    EMBER_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 500.0f;
    bool isMain = true;

    void VisitFields(FieldVisitor& v) override {
        v("fieldOfView", fieldOfView);
        v("nearClip", nearClip);
        v("farClip", farClip);
        v("isMain", isMain);
    }

    // Pixels from the bottom-left corner; z is the distance in front of the camera.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 WorldToViewportPoint(Vec3 world) const { return ScreenToViewportPoint(WorldToScreenPoint(world)); }
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;

    static Camera* Main();
};

} // namespace ember
