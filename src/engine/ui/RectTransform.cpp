#include "engine/ui/RectTransform.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/Canvas.hpp"

namespace ember {

EMBER_REGISTER_COMPONENT(RectTransform);

namespace {

using Frame = UiFrame;

// Parent rectangle for chains that reach the top without meeting a Canvas; it has the size of a
// default Canvas.
constexpr UiRect kDefaultRoot{0, 0, 1080, 1920};

// The rectangle and accumulated scale children of `t` are laid out in.
Frame ChildFrame(const Transform& t);

Frame ParentFrame(const Transform& t) { return t.Parent() ? ChildFrame(*t.Parent()) : Frame{kDefaultRoot, {1, 1}}; }

Frame ElementIn(const Transform& t, const RectTransform& rt, const Frame& parent) {
    const Vec3 offset = t.LocalPosition();
    const Vec3 local = t.LocalScale();
    const Vec2 scale{parent.scale.x * local.x, parent.scale.y * local.y};
    const float px = parent.rect.x + rt.anchor.x * parent.rect.width + offset.x * parent.scale.x;
    const float py = parent.rect.y + rt.anchor.y * parent.rect.height + offset.y * parent.scale.y;
    float w = rt.size.x * scale.x;
    float h = rt.size.y * scale.y;
    float x = px - rt.pivot.x * w;
    float y = py - rt.pivot.y * h;
    // A mirrored element (negative scale) still covers a proper rectangle.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return {{x, y, w, h}, scale};
}

Frame ElementFrame(const Transform& t, const RectTransform& rt) { return ElementIn(t, rt, ParentFrame(t)); }

// The parent's frame is asked for only where it is needed: a canvas starts afresh.
template <class ParentOf>
Frame ChildIn(const Transform& t, ParentOf parent) {
    const GameObject& o = t.Object();
    if (const Canvas* c = o.GetComponent<Canvas>()) return {c->LayoutRect(), {1, 1}};
    if (const RectTransform* rt = o.GetComponent<RectTransform>()) return ElementIn(t, *rt, parent());
    // A plain object between UI elements only groups them: it passes its parent's
    // rectangle through, with its scale.
    Frame f = parent();
    f.scale = {f.scale.x * t.LocalScale().x, f.scale.y * t.LocalScale().y};
    return f;
}

Frame ChildFrame(const Transform& t) {
    return ChildIn(t, [&t] { return ParentFrame(t); });
}

} // namespace

UiRect RectTransform::ScreenRect() const {
    if (const Canvas* c = GetComponent<Canvas>()) return c->FullRect();
    return ElementFrame(GetTransform(), *this).rect;
}

Vec2 RectTransform::AccumulatedScale() const {
    if (GetComponent<Canvas>()) return {1, 1};
    return ElementFrame(GetTransform(), *this).scale;
}

float RectTransform::LocalRotationDegrees() const {
    float z = GetTransform().LocalEulerAngles().z;
    // Maps angles above 180 to negative ones: 350 becomes -10, while 180 stays.
    return z > 180.0f ? z - 360.0f : z;
}

UiFrame RectTransform::FrameWithin(const UiFrame& parent) const { return ElementIn(GetTransform(), *this, parent); }

UiFrame RectTransform::ChildFrameWithin(const Transform& t, const UiFrame& parent) {
    return ChildIn(t, [&parent] { return parent; });
}

Canvas* RectTransform::OwningCanvas() const { return Canvas::Of(Object()); }

Vec3 RectTransform::PivotPoint() const {
    if (const Canvas* c = GetComponent<Canvas>()) {
        const UiRect r = c->FullRect();
        return {r.x + pivot.x * r.width, r.y + pivot.y * r.height, 0};
    }
    // The pivot is the anchor point of the parent rect plus the scaled local offset,
    // whatever the element's own size.
    const Transform& t = GetTransform();
    const Frame parent = ParentFrame(t);
    const Vec3 offset = t.LocalPosition();
    return {parent.rect.x + anchor.x * parent.rect.width + offset.x * parent.scale.x,
            parent.rect.y + anchor.y * parent.rect.height + offset.y * parent.scale.y, 0};
}

void RectTransform::SetPivotPoint(Vec3 p) {
    if (GetComponent<Canvas>()) return;
    Transform& t = GetTransform();
    const Frame parent = ParentFrame(t);
    Vec3 local = t.LocalPosition();
    // Inverts PivotPoint: with parent x 0, width 1080, scale 2 and anchor 0.5, p.x 560 gives (560
    // - 540) / 2 = 10. An axis with zero scale cannot be inverted and keeps its old value.
    if (parent.scale.x != 0) local.x = (p.x - parent.rect.x - anchor.x * parent.rect.width) / parent.scale.x;
    if (parent.scale.y != 0) local.y = (p.y - parent.rect.y - anchor.y * parent.rect.height) / parent.scale.y;
    t.SetLocalPosition(local);
}

} // namespace ember
