/*
 * Registers the probe component through the engine's component registration macro.
 */
#include "support/FieldProbe.hpp"

#include "engine/scene/ComponentRegistry.hpp"

namespace ember::test {
EMBER_REGISTER_COMPONENT(FieldProbe);
}
