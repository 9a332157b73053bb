/*
 * Registers ColourMark with the component registry; its fields live in the header.
 */
#include "engine/render/ColourMark.hpp"

#include "engine/scene/ComponentRegistry.hpp"

namespace ember {

EMBER_REGISTER_COMPONENT(ColourMark);

} // namespace ember
