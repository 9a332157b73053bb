#pragma once
// The finish mini-game's countdown label: each new number is shown and then fades.
#include "engine/scene/Component.hpp"

namespace ember {
class Text;
}

namespace emberlane {

class ShowNHideOpacity;

class FinishCounter final : public ember::Component {
    EMBER_COMPONENT(FinishCounter)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    void SetNumber(int count);

private:
    ember::Ref<ShowNHideOpacity> _hider;
    ember::Ref<ember::Text> _text;
};

} // namespace emberlane
