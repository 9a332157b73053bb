#pragma once
// The finish mini-game's slider arrow: placed between two marks by the game's progress.
#include "engine/scene/Component.hpp"

namespace ember {
class RectTransform;
}

namespace emberlane {

class FinishSlider final : public ember::Component {
    EMBER_COMPONENT(FinishSlider)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    // The arrow at start + p * (end - start) on the canvas, p = percent clamped to 0..1.
    void SetArrow(float percent);

private:
    ember::Ref<ember::RectTransform> _start;
    ember::Ref<ember::RectTransform> _end;
    ember::Ref<ember::RectTransform> _arrow;
};

} // namespace emberlane
