#include "game/fire/FireKeeper.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"

namespace emberlane {

void FireKeeper::VisitFields(ember::FieldVisitor& v) {
    v("_startFireValue", _startFireValue);
    v("_fireDecaySpeed", _fireDecaySpeed);
    v("_fireTransform", _fireTransform);
    v("_maxScale", _maxScale);
    v("_minScale", _minScale);
    v("_rageFire", _rageFire);
    v("_color", _color);
}

void FireKeeper::Start() {}
void FireKeeper::StartGame() {}
void FireKeeper::IncreaseFireValue(float) {}
void FireKeeper::DecreaseFireValue(float) {}
void FireKeeper::DecayFireValue() {}
void FireKeeper::ActulizeLook() {}
void FireKeeper::StartRageMode() {}
ember::Routine FireKeeper::FadingRage() { co_return; }
void FireKeeper::StopRageMode() {}
ember::Routine FireKeeper::Extinguishing(ember::Ref<ember::Transform>) { co_return; }

EMBER_REGISTER_COMPONENT(FireKeeper);

} // namespace emberlane
