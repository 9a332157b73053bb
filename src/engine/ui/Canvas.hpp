#pragma once
// The root of a screen-space overlay. Its descendants with a RectTransform are laid
// out in its reference pixels (1080x1920 by default, origin bottom left, y up), which
// the renderer stretches over the whole screen. Canvases with a higher sortOrder draw
// on top and take the pointer first. A canvas that respects the safe area lays its
// children out inside the insets the app reports for notches and rounded corners.
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"
#include "engine/ui/UiRect.hpp"

#include <cstdint>

namespace ember {

class GameObject;

struct SafeInsets {
    float left = 0, top = 0, right = 0, bottom = 0; // reference pixels
    constexpr bool operator==(const SafeInsets&) const = default;
};

class Canvas final : public Component {
    EMBER_COMPONENT(Canvas)
public:
    float referenceWidth = 1080;
    float referenceHeight = 1920;
    int32_t sortOrder = 0;
    bool respectSafeArea = true;

    void VisitFields(FieldVisitor& v) override {
        v("referenceWidth", referenceWidth);
        v("referenceHeight", referenceHeight);
        v("sortOrder", sortOrder);
        v("respectSafeArea", respectSafeArea);
    }

    // Process-wide, set by the app from the device; tests reset it to zero.
    static void SetSafeInsets(float left, float top, float right, float bottom);
    static SafeInsets GetSafeInsets();

    // The whole canvas: (0, 0, referenceWidth, referenceHeight).
    UiRect FullRect() const { return {0, 0, referenceWidth, referenceHeight}; }
    // The rectangle its children are laid out in: the full rect, less the safe insets
    // when respectSafeArea is set.
    UiRect LayoutRect() const;

    // Pointer positions arrive in viewport units (0..1, y up).
    Vec2 ViewportToCanvas(float vx, float vy) const { return {vx * referenceWidth, vy * referenceHeight}; }
    Vec2 CanvasToViewport(float cx, float cy) const { return {cx / referenceWidth, cy / referenceHeight}; }

    // The nearest canvas on the object or above it, or null.
    static Canvas* Of(const GameObject& object);
};

} // namespace ember
