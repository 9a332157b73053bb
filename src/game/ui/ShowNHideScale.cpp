#include "game/ui/ShowNHideScale.hpp"

#include "engine/routines/Tween.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"

namespace emberlane {

namespace {
// Uniform: the same factor on all three axes.
auto UniformScale(ember::Transform& t) {
    return [&t](float s) { t.SetLocalScale({s, s, s}); };
}
} // namespace

void ShowNHideScale::VisitFields(ember::FieldVisitor& v) {
    v("_secsToAppear", _secsToAppear);
    v("_secsToDisappear", _secsToDisappear);
    v("_targetScale", _targetScale);
}

// Each starts from its own end point, not from the current scale: a Show on a shown
// object jumps to nothing and grows again.
void ShowNHideScale::Show() {
    (void)StartRoutine(ember::tween::Value(0.0f, _targetScale, _secsToAppear, UniformScale(GetTransform())));
}

void ShowNHideScale::Hide() {
    (void)StartRoutine(ember::tween::Value(_targetScale, 0.0f, _secsToDisappear, UniformScale(GetTransform())));
}

void ShowNHideScale::FullCycle(float scale) {
    // Unclamped: the last frame of a phase may pass its end by a frame's share, and the
    // step after writes the exact value.
    const ember::TweenOptions loose{.clamp = false};
    ember::Transform& t = GetTransform();
    (void)StartRoutine(ember::tween::Sequence(ember::tween::Value(0.0f, scale, _secsToAppear, UniformScale(t), loose),
                                              ember::tween::Wait(_secsToAppear),
                                              ember::tween::Value(scale, 0.0f, _secsToDisappear, UniformScale(t), loose)));
}

EMBER_REGISTER_COMPONENT(ShowNHideScale);

} // namespace emberlane
