#include "game/flow/Fader.hpp"

#include "engine/Engine.hpp"
#include "engine/routines/Tween.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "engine/ui/Image.hpp"
#include "game/core/Messages.hpp"

namespace emberlane {

void Fader::VisitFields(ember::FieldVisitor& v) {
    v("_fade", _fade);
    v("_targetAlpha", _targetAlpha);
    v("_secsToFadeIn", _secsToFadeIn);
    v("_secsToFadeOut", _secsToFadeOut);
    v("_isForTransition", _isForTransition);
}

void Fader::VisitNeeds(ember::SceneNeeds& n) const { n.Reference("_fade", _fade); }

void Fader::VisitOperations(ember::OperationVisitor& v) {
    v("FadeIn", [this] { FadeIn(); });
    v("FadeOut", [this] { FadeOut(); });
    v("FullCycleFade", [this] { FullCycleFade(); });
}

void Fader::Start() {
    if (!_isForTransition) return;
    SetAlpha(_targetAlpha);
    FadeOut();
    ember::Bus()
        .Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::END_GAME; })
        .Subscribe([this](const GameMessage&) { FadeIn(); })
        .AddTo(*this);
}

void Fader::FadeIn() { (void)StartRoutine(FadingIn()); }
void Fader::FadeOut() { (void)StartRoutine(FadingOut()); }
void Fader::FullCycleFade() { (void)StartRoutine(FullCyclingFade()); }

void Fader::SetAlpha(float alpha) { _fade->SetAlpha(alpha); }

// Time is added before the alpha is written, so the first step already moves; the last
// step may pass the end value by a frame's share, and the step after writes it exactly.
ember::Routine Fader::FadingIn() {
    co_await ember::tween::Value(
        0.0f, _targetAlpha, _secsToFadeIn, [this](float a) { SetAlpha(a); }, {.clamp = false});
}

ember::Routine Fader::FadingOut() {
    // One minus the product: with a target below 1 the uncovering starts near full
    // cover, falls to 1 - target and only the final step clears it. Levels keep the
    // target at 1, where this is a plain linear fade.
    co_await ember::tween::Steps(
        _secsToFadeOut, [this](float p) { SetAlpha(1 - p * _targetAlpha); }, {.clamp = false, .writeEnd = false});
    SetAlpha(0);
}

ember::Routine Fader::FullCyclingFade() {
    FadeIn();
    co_await ember::Seconds{_secsToFadeIn};
    FadeOut();
}

EMBER_REGISTER_COMPONENT(Fader);

} // namespace emberlane
