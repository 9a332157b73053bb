/*
 * Keeps one set of safe insets for the whole process and takes it off a canvas's reference size to
 * get the rectangle its children are laid out in.
 */
#include "engine/ui/Canvas.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"

#include <algorithm>

namespace ember {

EMBER_REGISTER_COMPONENT(Canvas);

namespace {
SafeInsets& Insets() {
    static SafeInsets insets;
    return insets;
}
} // namespace

void Canvas::SetSafeInsets(float left, float top, float right, float bottom) {
    Insets() = {std::max(0.0f, left), std::max(0.0f, top), std::max(0.0f, right), std::max(0.0f, bottom)};
}

SafeInsets Canvas::GetSafeInsets() { return Insets(); }

UiRect Canvas::LayoutRect() const {
    if (!respectSafeArea) return FullRect();
    const SafeInsets s = Insets();
    // Insets wider than the canvas leave an empty rect at the inner edge, never a
    // negative one.
    const float w = std::max(0.0f, referenceWidth - s.left - s.right);
    const float h = std::max(0.0f, referenceHeight - s.top - s.bottom);
    // With y up, the bottom inset becomes the y origin: insets of 100 at the top and 50 at the
    // bottom of a 1920 high canvas give y 50 and height 1770.
    return {s.left, s.bottom, w, h};
}

Canvas* Canvas::Of(const GameObject& object) {
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (Canvas* c = t->Object().GetComponent<Canvas>()) return c;
    return nullptr;
}

} // namespace ember
