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
class Transform;

// The rectangle a transform lays its children out in (canvas pixels) and the scale
// accumulated down to it.
struct UiFrame {
    UiRect rect;
    Vec2 scale{1, 1};
};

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
    // The element's own rectangle and scale, given the frame its parent lays its children
    // out in: what ScreenRect and AccumulatedScale work out by walking up to the canvas
    // (an element that is itself a canvas aside), for a walk down the tree.
    UiFrame FrameWithin(const UiFrame& parent) const;
    // The frame `t` lays its children out in, given the one its parent lays its own
    // children out in: its canvas's layout rect, its element's frame, or for a plain object
    // its parent's passed through with its scale.
    static UiFrame ChildFrameWithin(const Transform& t, const UiFrame& parent);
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
