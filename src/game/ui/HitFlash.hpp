#pragma once
// A red flash at the screen's edges when the flame is hit: the edge images jump to
// their full strength and fade out over the flash's length.
#include "engine/scene/Component.hpp"

#include <vector>

namespace ember {
class Image;
}

namespace emberlane {

class HitFlash final : public ember::Component {
    EMBER_COMPONENT(HitFlash)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void Flash();

protected:
    void Start() override;
    void Update() override;

private:
    void SetAlpha(float alpha);

    std::vector<ember::Ref<ember::Image>> _images;
    float _maxAlpha = 0.6f;
    float _duration = 0.4f;
    float _left = 0;
};

} // namespace emberlane
