#pragma once
// Animates the alpha of one full-screen image to hide scene changes. A transition
// fader starts every scene covered and uncovers it, and covers it again on END_GAME so
// the load that follows happens behind the cover. Fade-in covers, fade-out uncovers.
#include "engine/routines/Routine.hpp"
#include "engine/scene/Component.hpp"

namespace ember {
class Image;
} // namespace ember

namespace emberlane {

class Fader final : public ember::Component {
    EMBER_COMPONENT(Fader)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;
    void VisitOperations(ember::OperationVisitor& v) override;

    void FadeIn();
    void FadeOut();
    void FullCycleFade();
    float GetSecsToFadeIn() const { return _secsToFadeIn; }

protected:
    void Start() override;

private:
    ember::Routine FadingIn();
    ember::Routine FadingOut();
    ember::Routine FullCyclingFade();
    void SetAlpha(float alpha);

    ember::Ref<ember::Image> _fade;
    float _targetAlpha = 1;
    float _secsToFadeIn = 0.3f;
    float _secsToFadeOut = 0.3f;
    bool _isForTransition = false;
};

} // namespace emberlane
