#pragma once
// The skin-unlock display: one slider per flame skin, of which the one being unlocked
// is shown, and a label with its percentage.
#include "engine/scene/Component.hpp"

#include <cstdint>
#include <vector>

namespace ember {
class Slider;
class Text;
} // namespace ember

namespace emberlane {

class ConeProgress final : public ember::Component {
    EMBER_COMPONENT(ConeProgress)
public:
    void VisitFields(ember::FieldVisitor& v) override;

    // Shows the slider of skin `index`; the others stay as the scene has them.
    void SetActiveConeProgressBar(int32_t index);
    // The shown slider's value and the label, in percent ("45%").
    void SetProgressInConeProgressBar(int32_t progress);

    int32_t ActiveBarIndex() const { return _activeBarIndex; }

private:
    ember::Slider* ActiveSlider() const;

    std::vector<ember::Ref<ember::Slider>> _progressSliders;
    ember::Ref<ember::Text> _progressText;
    int32_t _activeBarIndex = -1;
};

} // namespace emberlane
