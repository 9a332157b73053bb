#include "game/ui/ShowNHideOpacity.hpp"

#include "engine/Engine.hpp"
#include "engine/math/MathUtil.hpp"
#include "engine/routines/Tween.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

namespace emberlane {

void ShowNHideOpacity::VisitFields(ember::FieldVisitor& v) {
    v("_images", _images);
    v("_texts", _texts);
    v("_maxOpacity", _maxOpacity);
    v("_hideDuration", _hideDuration);
    v("_showDuration", _showDuration);
    v("isHideOnStart", isHideOnStart);
}

void ShowNHideOpacity::Start() {
    // A call that came before the first frame (on a panel switched on to hide) keeps
    // its routine.
    if (!routine.IsLive()) routine = {};
    if (isHideOnStart) Hide(true);
}

void ShowNHideOpacity::ChangeImagesOpacity(float opacity) {
    const float a = ember::Clamp01(opacity);
    for (const auto& ref : _images)
        if (ember::Image* image = ref.Get()) image->SetAlpha(a);
}

void ShowNHideOpacity::ChangeTextOpacity(float opacity) {
    const float a = ember::Clamp01(opacity);
    for (const auto& ref : _texts)
        if (ember::Text* text = ref.Get()) text->SetAlpha(a);
}

void ShowNHideOpacity::ChangeRaycastImageState(bool isRaycastTarget) {
    for (const auto& ref : _images)
        if (ember::Image* image = ref.Get()) image->raycastTarget = isRaycastTarget;
}

void ShowNHideOpacity::ChangeObjectsState(bool isActive) {
    for (const auto& ref : _images)
        if (ember::Image* image = ref.Get()) image->Object().SetActive(isActive);
    for (const auto& ref : _texts)
        if (ember::Text* text = ref.Get()) text->Object().SetActive(isActive);
}

void ShowNHideOpacity::Show(bool isMomentum) {
    if (isMomentum) {
        ChangeImagesOpacity(_maxOpacity);
        ChangeTextOpacity(_maxOpacity);
        return;
    }
    // A fade stopped from outside (its object switched off) no longer holds the guard.
    if (!routine.IsLive()) routine = StartRoutine(Showing());
}

void ShowNHideOpacity::Hide(bool isMomentum) {
    // Hiding works on a switched-off prompt too: it comes on to fade out.
    if (!Object().ActiveInHierarchy()) Object().SetActive(true);
    if (isMomentum) {
        ChangeImagesOpacity(0);
        ChangeTextOpacity(0);
        return;
    }
    if (!routine.IsLive()) routine = StartRoutine(Hiding());
}

namespace {
// Linear over the full range whatever the current alpha; unclamped progress, so the
// last fading frame may pass the end by a frame's share (the opacity clamp bounds it)
// before the final step writes the exact end.
constexpr ember::TweenOptions kFade{.clamp = false, .writeEnd = false};
} // namespace

ember::Routine ShowNHideOpacity::Showing() {
    if (fadeObserver) fadeObserver(*this, true, FadePhase::Start);
    ChangeObjectsState(true);
    co_await ember::tween::Value(0.0f, _maxOpacity, _showDuration,
                                 [this](float a) {
                                     ChangeImagesOpacity(a);
                                     ChangeTextOpacity(a);
                                 },
                                 kFade);
    ChangeImagesOpacity(_maxOpacity);
    ChangeTextOpacity(_maxOpacity);
    ChangeRaycastImageState(true);
    routine = {};
    if (fadeObserver) fadeObserver(*this, true, FadePhase::End);
}

ember::Routine ShowNHideOpacity::Hiding() {
    if (fadeObserver) fadeObserver(*this, false, FadePhase::Start);
    // Gone for the pointer from the start: a fading prompt takes no more taps.
    ChangeRaycastImageState(false);
    co_await ember::tween::Value(_maxOpacity, 0.0f, _hideDuration,
                                 [this](float a) {
                                     ChangeImagesOpacity(a);
                                     ChangeTextOpacity(a);
                                 },
                                 kFade);
    ChangeImagesOpacity(0);
    ChangeTextOpacity(0);
    // May switch this very object off, which ends this routine after this step.
    ChangeObjectsState(false);
    routine = {};
    if (fadeObserver) fadeObserver(*this, false, FadePhase::End);
}

EMBER_REGISTER_COMPONENT(ShowNHideOpacity);

} // namespace emberlane
