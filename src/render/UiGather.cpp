#include "render/UiGather.hpp"

#include "render/FontMeasure.hpp"

#include "engine/math/MathUtil.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace emberlane::render {

using ember::Color;

UiShape ShapeOfSprite(std::string_view sprite) {
    if (sprite == "round") return UiShape::Round;
    if (sprite == "circle") return UiShape::Circle;
    if (sprite == "coin") return UiShape::Coin;
    if (sprite == "flame") return UiShape::Flame;
    if (sprite == "ring") return UiShape::Ring;
    if (sprite == "glow") return UiShape::Glow;
    if (sprite == "mark") return UiShape::Mark;
    return UiShape::Rect;
}

void UiGather::AddQuad(UiDraw& out, const UiBox& box, float u0, float v0, float u1, float v1, UiShape shape,
                       Color c, float p1, float p2, float p3) const {
    // Taken before the four vertices are pushed, since the indices below count from it.
    const auto base = static_cast<uint32_t>(out.vertices.size());
    // The shape is stored in each vertex, so rectangles, sprites and glyphs can share one index
    // list and keep their drawing order.
    const float kind = static_cast<float>(shape);
    const float xs[4] = {box.x0, box.x1, box.x1, box.x0};
    const float ys[4] = {box.y0, box.y0, box.y1, box.y1};
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        float x = xs[i], y = ys[i];
        if (turn_.active) {
            // The new x goes into a temporary because the line for y still needs the old one.
            const float tx = turn_.a * x + turn_.c * y + turn_.tx;
            y = turn_.b * x + turn_.d * y + turn_.ty;
            x = tx;
        }
        out.vertices.push_back({x, y, us[i], vs[i], c.r, c.g, c.b, c.a, kind, p1, p2, p3});
    }
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void UiGather::AddShape(UiDraw& out, const UiBox& box, UiShape shape, Color c) const {
    if (c.a <= 0 || box.x1 <= box.x0 || box.y1 <= box.y0) return;
    const float hw = 0.5f * (box.x1 - box.x0), hh = 0.5f * (box.y1 - box.y0);
    if (shape == UiShape::Rect) AddQuad(out, box, 0, 0, 0, 0, shape, c, 0, 0, 0);
    else if (shape == UiShape::Mark) {
        if (playerMark_ > 0) AddQuad(out, box, -1, -1, 1, 1, shape, c, hw, hh, static_cast<float>(playerMark_));
    }
    // Shapes get uv -1..1 across the box and their half size in pixels, so the shader
    // can keep edges one pixel soft whatever the size.
    else AddQuad(out, box, -1, -1, 1, 1, shape, c, hw, hh, std::min(hw, hh) * 0.45f);
}

void UiGather::AddText(UiDraw& out, const FontAtlas& font, const UiBox& box, std::string_view text, float size,
                       float minSize, bool wrap, ember::TextAlignment alignment, Color c) {
    if (c.a <= 0 || text.empty() || size <= 0) return;
    // The HUD's texts mostly stay as they were: a text laid out in the same box at the
    // same sizes as the last frame's text in its place has the same glyphs, so fitting
    // and laying it out again is skipped.
    if (textsSeen_ == texts_.size()) texts_.emplace_back();
    TextLayout& laid = texts_[textsSeen_++];
    if (!laid.Same(font, box, text, size, minSize, wrap, alignment)) {
        laid.Keep(font, box, text, size, minSize, wrap, alignment);
        LayOut(font, box, text, size, minSize, wrap, alignment, laid.quads);
    }
    for (const GlyphQuad& g : laid.quads)
        AddQuad(out, {g.x0, g.y0, g.x1, g.y1}, g.u0, g.v0, g.u1, g.v1, UiShape::Text, c, 0, 0, 0);
}

bool UiGather::TextLayout::Same(const FontAtlas& f, const UiBox& b, std::string_view t, float s, float m, bool w,
                                ember::TextAlignment a) const {
    return font == &f && box.x0 == b.x0 && box.y0 == b.y0 && box.x1 == b.x1 && box.y1 == b.y1 && size == s &&
           minSize == m && wrap == w && alignment == a && text == t;
}

void UiGather::TextLayout::Keep(const FontAtlas& f, const UiBox& b, std::string_view t, float s, float m, bool w,
                                ember::TextAlignment a) {
    font = &f;
    box = b;
    text.assign(t);
    size = s;
    minSize = m;
    wrap = w;
    alignment = a;
}

void UiGather::LayOut(const FontAtlas& font, const UiBox& box, std::string_view text, float size, float minSize,
                      bool wrap, ember::TextAlignment alignment, std::vector<GlyphQuad>& quads) {
    quads.clear();
    const ember::FittedText fit = ember::FitText(text, size, minSize, box.x1 - box.x0, box.y1 - box.y0, wrap,
                                                 FontMeasure(font), lines_);
    const float k = fit.size / font.BakeSize();
    const float lineHeight = font.LineHeight(fit.size);
    // The block of lines is centred in the box; each line aligned on its own.
    float baseline = 0.5f * (box.y0 + box.y1) + 0.5f * static_cast<float>(lines_.size()) * lineHeight - font.Ascent() * k;
    for (const ember::TextLineSpan& span : lines_) {
        const std::string_view line = text.substr(span.begin, span.end - span.begin);
        const float width = font.MeasureWidth(line, fit.size);
        float x = box.x0;
        if (alignment == ember::TextAlignment::Center) x = 0.5f * (box.x0 + box.x1 - width);
        else if (alignment == ember::TextAlignment::Right) x = box.x1 - width;
        glyphs_.clear();
        font.LayoutLine(line, x, baseline, fit.size, glyphs_);
        quads.insert(quads.end(), glyphs_.begin(), glyphs_.end());
        baseline -= lineHeight;
    }
}

void UiGather::Gather(const ember::Scene& scene, const FontAtlas& font, float width, float height, UiDraw& out) {
    out.Clear();
    textsSeen_ = 0;
    canvases_.clear();
    for (const auto& o : scene.Objects()) {
        if (o->IsDestroyPending() || !o->ActiveInHierarchy()) continue;
        for (const auto& c : o->Components())
            if (const auto* canvas = ember::ComponentCast<ember::Canvas>(c.get()); canvas && canvas->IsAlive() && canvas->Enabled())
                canvases_.push_back(canvas);
    }
    // Lower sort orders first, so higher ones draw on top; ties keep scene order. An
    // insertion sort: stable without the buffer std::stable_sort would allocate.
    for (std::size_t i = 1; i < canvases_.size(); ++i)
        for (std::size_t j = i; j > 0 && canvases_[j - 1]->sortOrder > canvases_[j]->sortOrder; --j)
            std::swap(canvases_[j - 1], canvases_[j]);
    for (const ember::Canvas* canvas : canvases_) {
        if (canvas->referenceWidth <= 0 || canvas->referenceHeight <= 0) continue;
        sx_ = width / canvas->referenceWidth;
        sy_ = height / canvas->referenceHeight;
        // The canvas's own object lays its children out in its layout rect whatever
        // is above it, so the walk down needs nothing from above the canvas.
        Visit(canvas->Object(), canvas, font, out, Turn{}, ember::UiFrame{});
    }
}

// Returns this turn with a further one applied before it, both in pixels and counter-clockwise for
// positive degrees. It multiplies by a to d even when this turn is inactive, so a default Turn has
// to be the identity.
UiGather::Turn UiGather::Turn::About(float degrees, float px, float py) const {
    const float radians = degrees * ember::kDegToRad;
    const float cs = std::cos(radians), sn = std::sin(radians);
    // The own turn about the pivot: p + R (v - p).
    const float ox = px - cs * px + sn * py;
    // ox and oy are what keeps the pivot still. For 90 degrees about (10, 0) they are 10 and -10,
    // so (20, 0) goes to (10, 20 - 10) = (10, 10).
    const float oy = py - sn * px - cs * py;
    Turn t;
    t.active = true;
    t.a = a * cs + c * sn;
    t.b = b * cs + d * sn;
    t.c = -a * sn + c * cs;
    t.d = -b * sn + d * cs;
    t.tx = a * ox + c * oy + tx;
    t.ty = b * ox + d * oy + ty;
    return t;
}

// The UI components of one object, found in one pass over its components: the first
// living one of each class, as GetComponent finds them.
struct UiParts {
    const ember::Canvas* canvas = nullptr;
    const ember::RectTransform* rect = nullptr;
    const ember::Button* button = nullptr;
    const ember::Image* image = nullptr;
    const ember::Slider* slider = nullptr;
    const ember::Text* text = nullptr;

    explicit UiParts(const ember::GameObject& object) {
        for (const auto& c : object.Components()) {
            if (!c->IsAlive()) continue;
            const auto tag = c->DynamicClassTag();
            Take(canvas, c.get(), tag) || Take(rect, c.get(), tag) || Take(button, c.get(), tag) ||
                Take(image, c.get(), tag) || Take(slider, c.get(), tag) || Take(text, c.get(), tag);
        }
    }
    template <class T>
    static bool Take(const T*& slot, const ember::Component* c, const void* tag) {
        static_assert(std::is_final_v<T>, "a class tag tells only a final class");
        if (tag != T::ClassTag()) return false;
        if (!slot) slot = static_cast<const T*>(c);
        return true;
    }
};

namespace {

// The element's own turn about z, in degrees: none without computing it for a rotation
// that has no x or z part (what nearly every element has), whose z angle is zero.
float TurnDegrees(const ember::RectTransform& rt) {
    const ember::Quat q = rt.GetTransform().LocalRotation();
    if (q.x == 0 && q.z == 0) return 0;
    return rt.LocalRotationDegrees();
}

} // namespace

void UiGather::Visit(const ember::GameObject& object, const ember::Canvas* canvas, const FontAtlas& font, UiDraw& out,
                     const Turn& parent, const ember::UiFrame& parentFrame) {
    if (!object.ActiveInHierarchy() || object.IsDestroyPending()) return;
    const UiParts parts(object);
    // A nested canvas draws in its own turn, by its own sort order.
    if (parts.canvas && parts.canvas != canvas && parts.canvas->Enabled()) return;
    // Each element's frame from its parent's, as ScreenRect works them out walking up.
    const ember::Transform& t = object.GetTransform();
    const ember::UiFrame frame = ember::RectTransform::ChildFrameWithin(t, parentFrame);
    Turn inherited = parent;
    if (parts.rect && parts.rect->Enabled()) {
        const ember::UiFrame own =
            parts.canvas ? ember::UiFrame{parts.canvas->FullRect(), {1, 1}} : parts.rect->FrameWithin(parentFrame);
        inherited = DrawElement(parts, own, font, out, parent);
    }
    for (const ember::Transform* child : t.Children()) Visit(child->Object(), canvas, font, out, inherited, frame);
}

UiGather::Turn UiGather::DrawElement(const UiParts& parts, const ember::UiFrame& frame, const FontAtlas& font,
                                     UiDraw& out, const Turn& parent) {
    const ember::RectTransform& rt = *parts.rect;
    const ember::UiRect r = frame.rect;
    const UiBox box{r.x * sx_, r.y * sy_, (r.x + r.width) * sx_, (r.y + r.height) * sy_};
    // The element turns about its pivot, and its parents' turns carry it round theirs.
    const float degrees = TurnDegrees(rt);
    turn_ = std::fabs(degrees) > 1e-3f ? parent.About(degrees, box.x0 + rt.pivot.x * (box.x1 - box.x0),
                                                      box.y0 + rt.pivot.y * (box.y1 - box.y0))
                                       : parent;
    const ember::Button* button = parts.button;
    const bool pressed = button && button->Enabled() && button->IsPressed();

    if (const auto* image = parts.image; image && image->Enabled()) {
        Color c = image->color;
        if (pressed) c = {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a};
        AddShape(out, box, ShapeOfSprite(image->sprite), c);
    }
    if (const auto* slider = parts.slider; slider && slider->Enabled()) {
        AddShape(out, box, UiShape::Round, slider->backgroundColor);
        const float t = ember::Clamp01(slider->NormalizedValue());
        if (t > 0) {
            // The fill keeps a small inset so the background frames it.
            const float inset = std::min(box.y1 - box.y0, box.x1 - box.x0) * 0.12f;
            const UiBox inner{box.x0 + inset, box.y0 + inset, box.x1 - inset, box.y1 - inset};
            AddShape(out, {inner.x0, inner.y0, inner.x0 + (inner.x1 - inner.x0) * t, inner.y1}, UiShape::Round,
                     slider->fillColor);
        }
    }
    if (const auto* text = parts.text; text && text->Enabled()) {
        const float k = std::fabs(frame.scale.y) * sy_;
        AddText(out, font, box, text->text, text->fontSize * k, text->minFontSize * k, text->wrap, text->alignment,
                text->color);
    }
    const Turn own = turn_;
    turn_ = Turn{};
    return own;
}

} // namespace emberlane::render
