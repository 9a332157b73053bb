#include "game/track/Lantern.hpp"

#include "engine/scene/ComponentRegistry.hpp"

namespace emberlane {

void Lantern::VisitFields(ember::FieldVisitor& v) {
    v("_maxColors", _maxColors);
    v("_fireAdding", _fireAdding);
    v("_color", _color);
    v("_isRightColored", _isRightColored);
}

void Lantern::Awake() {}
void Lantern::SetColor(int) {}
void Lantern::TriggerAction(ember::Collider&) {}

EMBER_REGISTER_COMPONENT(Lantern);

} // namespace emberlane
