#include "engine/ui/UiPointer.hpp"

#include "engine/scene/Scene.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"

#include <climits>

namespace ember {

namespace {

bool TakesPointer(const Component& c) {
    if (!c.Enabled() || !c.IsAlive()) return false;
    if (auto* image = dynamic_cast<const Image*>(&c)) return image->raycastTarget;
    if (auto* text = dynamic_cast<const Text*>(&c)) return text->raycastTarget;
    return dynamic_cast<const Button*>(&c) != nullptr;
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
    for (const auto& o : scene.Objects()) {
        if (o->IsDestroyPending() || !o->ActiveInHierarchy()) continue;
        const RectTransform* rt = nullptr;
        for (const auto& c : o->Components()) {
            if (!TakesPointer(*c)) continue;
            if (!rt) rt = o->GetComponent<RectTransform>();
            if (!rt) break;
            const Canvas* canvas = Canvas::Of(*o);
            if (!canvas || !canvas->Enabled()) break;
            if (canvas->sortOrder < bestOrder) break;
            const Vec2 p = canvas->ViewportToCanvas(viewportX, viewportY);
            if (!rt->ScreenRect().Contains(p.x, p.y)) break;
            best = c.get();
            bestOrder = canvas->sortOrder;
            break;
        }
    }
    return best;
}

void UiPointer::ReleaseAll(Scene& scene) {
    for (const auto& o : scene.Objects())
        for (const auto& c : o->Components())
            if (auto* b = dynamic_cast<Button*>(c.get()); b) b->pressed_ = false;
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
