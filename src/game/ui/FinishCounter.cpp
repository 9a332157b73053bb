#include "game/ui/FinishCounter.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "engine/ui/Text.hpp"
#include "game/ui/ShowNHideOpacity.hpp"

#include <string>

namespace emberlane {

void FinishCounter::VisitFields(ember::FieldVisitor& v) {
    v("_hider", _hider);
    v("_text", _text);
}

void FinishCounter::VisitNeeds(ember::SceneNeeds& n) const {
    n.Reference("_text", _text);
}

void FinishCounter::SetNumber(int count) {
    if (ember::Text* text = _text.Get()) text->SetText(std::to_string(count));
    // Shown at full strength, then fading away: a number that comes during the fade is
    // written at once and fades with what is left of it.
    if (ShowNHideOpacity* hider = _hider.Get()) hider->Hide(false);
}

EMBER_REGISTER_COMPONENT(FinishCounter);

} // namespace emberlane
