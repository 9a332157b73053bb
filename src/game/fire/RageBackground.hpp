#pragma once
// The background image that spins while rage mode lasts.
#include "engine/scene/Component.hpp"

namespace emberlane {

class SpinningImage;

class RageBackground final : public ember::Component {
    EMBER_COMPONENT(RageBackground)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

protected:
    void Start() override;

private:
    ember::Ref<SpinningImage> _spin;
};

} // namespace emberlane
