#include "engine/ui/UiPointer.hpp"

#include "engine/scene/Scene.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/PointerTargets.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

#include <climits>

namespace ember {

namespace {

bool TakesPointer(const PointerTargets::Entry& e) {
    const Component& c = *e.element;
    if (!c.Enabled() || !c.IsAlive()) return false;
    switch (e.kind) {
    case PointerTargets::Kind::Image: return static_cast<const Image&>(c).raycastTarget;
    case PointerTargets::Kind::Text: return static_cast<const Text&>(c).raycastTarget;
    case PointerTargets::Kind::Button: return true;
    }
    return false;
}

// The button a hit on `element`'s object reaches: the nearest enabled one on it or
// above it. A button that is not interactable swallows the hit.
Button* ButtonFor(const Component& element) {
    for (const Transform* t = &element.Object().GetTransform(); t; t = t->Parent()) {
        if (Button* b = t->Object().GetComponent<Button>(); b && b->Enabled()) return b->interactable ? b : nullptr;
        if (t->Object().GetComponent<Canvas>()) break;
    }
    return nullptr;
}

} // namespace

Component* UiPointer::HitAt(const Scene& scene, float viewportX, float viewportY) {
    Component* best = nullptr;
    int32_t bestOrder = INT32_MIN;
    // Later objects draw over earlier ones, so among equal canvases the last hit wins.
    // On each object only its first element that takes the pointer is tested.
    const GameObject* done = nullptr;
    for (const PointerTargets::Entry& e : PointerTargets::Of(scene)) {
        const GameObject& o = e.element->Object();
        if (&o == done) continue;
        if (o.IsDestroyPending() || !o.ActiveInHierarchy()) {
            done = &o;
            continue;
        }
        if (!TakesPointer(e)) continue;
        done = &o;
        const RectTransform* rt = o.GetComponent<RectTransform>();
        if (!rt) continue;
        const Canvas* canvas = Canvas::Of(o);
        if (!canvas || !canvas->Enabled()) continue;
        if (canvas->sortOrder < bestOrder) continue;
        const Vec2 p = canvas->ViewportToCanvas(viewportX, viewportY);
        if (!rt->ScreenRect().Contains(p.x, p.y)) continue;
        best = e.element;
        bestOrder = canvas->sortOrder;
    }
    return best;
}

void UiPointer::ReleaseAll(Scene& scene) {
    for (const PointerTargets::Entry& e : PointerTargets::Of(scene))
        if (e.kind == PointerTargets::Kind::Button) static_cast<Button*>(e.element)->pressed_ = false;
}

Button* UiPointer::Process(Scene& scene, const PointerState& pointer) {
    if (!pointer.pressed && !pointer.released) return nullptr;
    Component* hit = HitAt(scene, pointer.x, pointer.y);
    Button* button = hit ? ButtonFor(*hit) : nullptr;
    if (pointer.pressed) {
        ReleaseAll(scene);
        if (button) button->pressed_ = true;
    }
    if (!pointer.released) return nullptr;
    Button* clicked = (button && button->pressed_) ? button : nullptr;
    ReleaseAll(scene);
    if (clicked) clicked->Click();
    return clicked;
}

} // namespace ember
