#pragma once
// Hands the pointer to the UI once per frame, right after the input sample (the
// engine's post-input hook). The topmost element under the pointer takes it: higher
// canvas sortOrder first, then later in object order. Images and texts with
// raycastTarget, and buttons, are hit by their rectangles; inactive objects and
// disabled components are skipped. A hit reaches the nearest Button on the element or
// its ancestors, so a button's icon or caption does not get in the way. A click is a
// press and a release on the same interactable button.
//
//   engine.SetPostInputHook([&engine] {
//       ember::ProcessUiPointer(engine.ActiveScene(), engine.Input().Pointer());
//   });
#include "engine/platform/Input.hpp"

namespace ember {

class Scene;
class Button;
class Component;

class UiPointer {
public:
    // The button clicked this frame, or null.
    static Button* Process(Scene& scene, const PointerState& pointer);
    // The topmost pointer-taking UI element at a viewport point, or null.
    static Component* HitAt(const Scene& scene, float viewportX, float viewportY);

private:
    static void ReleaseAll(Scene& scene);
};

// The frame's pointer handling; returns the button clicked this frame, or null.
inline Button* ProcessUiPointer(Scene& scene, const PointerState& pointer) {
    return UiPointer::Process(scene, pointer);
}
// Whether a viewport point lies on a UI element that takes the pointer (so the game
// can ignore a swipe that starts on a button).
inline bool IsPointerOverBlockingUi(const Scene& scene, float viewportX, float viewportY) {
    return UiPointer::HitAt(scene, viewportX, viewportY) != nullptr;
}
inline bool IsPointerOverBlockingUi(const Scene& scene, const PointerState& pointer) {
    return IsPointerOverBlockingUi(scene, pointer.x, pointer.y);
}

} // namespace ember
