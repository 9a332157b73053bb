#pragma once
// Places a UI element inside its parent's rectangle (the parent element's, or its
// canvas's layout rect). The element's pivot sits at the anchor point of the parent
// rect plus its Transform's localPosition (pixels, x and y); its size is `size` times
// the Transform's localScale. Scales multiply down the chain and scale children's
// offsets too, so a show/hide component that animates a transform moves the element
// and everything in it. Rotation is not part of the rectangle: the renderer turns the
// drawn quad by LocalRotationDegrees, and hit tests use the unturned rectangle.
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"
#include "engine/ui/UiRect.hpp"

namespace ember {

class Canvas;

class RectTransform final : public Component {
    EMBER_COMPONENT(RectTransform)
public:
    Vec3 anchor{0.5f, 0.5f, 0}; // x, y in 0..1 of the parent rect
    Vec3 pivot{0.5f, 0.5f, 0};  // x, y in 0..1 of the element's own rect
    Vec3 size{100, 100, 0};     // x, y in canvas reference pixels

    void VisitFields(FieldVisitor& v) override {
        v("anchor", anchor);
        v("pivot", pivot);
        v("size", size);
    }

    // The element's rectangle in canvas pixels, honouring parents and safe insets.
    UiRect ScreenRect() const;
    // The product of localScale x and y from the canvas down to this element.
    Vec2 AccumulatedScale() const;
    // The z rotation of the element's own Transform, degrees.
    float LocalRotationDegrees() const;
    // The canvas this element belongs to, or null when it is not under one.
    Canvas* OwningCanvas() const;
    // Where the element sits on its canvas: its pivot, in canvas pixels (z 0). This is
    // the UI's "world position": things that fly across the HUD move in it.
    Vec3 PivotPoint() const;
    // Moves the element (its Transform's local x and y) so that its pivot lands on p;
    // an element inside a parent scaled to nothing stays where it is.
    void SetPivotPoint(Vec3 p);
};

} // namespace ember
