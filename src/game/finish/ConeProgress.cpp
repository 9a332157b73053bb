#include "game/finish/ConeProgress.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"

#include <string>

namespace emberlane {

void ConeProgress::VisitFields(ember::FieldVisitor& v) {
    v("_progressSliders", _progressSliders);
    v("_progressText", _progressText);
    v("_activeBarIndex", _activeBarIndex);
}

ember::Slider* ConeProgress::ActiveSlider() const {
    // An index without a bar (none chosen yet, or more skins than bars) shows no bar
    // rather than reaching past the list.
    if (_activeBarIndex < 0 || static_cast<std::size_t>(_activeBarIndex) >= _progressSliders.size()) return nullptr;
    return _progressSliders[static_cast<std::size_t>(_activeBarIndex)].Get();
}

void ConeProgress::SetActiveConeProgressBar(int32_t index) {
    _activeBarIndex = index;
    if (ember::Slider* slider = ActiveSlider()) slider->Object().SetActive(true);
}

void ConeProgress::SetProgressInConeProgressBar(int32_t progress) {
    if (ember::Slider* slider = ActiveSlider()) slider->SetValue(static_cast<float>(progress));
    if (ember::Text* text = _progressText.Get()) text->SetText(std::to_string(progress) + "%");
}

EMBER_REGISTER_COMPONENT(ConeProgress);

} // namespace emberlane
