#include "game/ui/Bumper.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"

namespace emberlane {

void Bumper::VisitFields(ember::FieldVisitor& v) {
    v("_maxBumpScale1", _maxBumpScale1);
    v("_bumpStep", _bumpStep);
    v("_bumpScaleUpDuration", _bumpScaleUpDuration);
    v("_bumpScaleDownDuration", _bumpScaleDownDuration);
    v("_upCurve", _upCurve);
    v("_downCurve", _downCurve);
}

void Bumper::Start() {}
void Bumper::Bump() {}

EMBER_REGISTER_COMPONENT(Bumper);

} // namespace emberlane
