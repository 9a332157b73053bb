#include "engine/ui/Text.hpp"

#include "engine/scene/ComponentRegistry.hpp"

namespace ember {

EMBER_REGISTER_COMPONENT(Text);

} // namespace ember
