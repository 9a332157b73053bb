#include "engine/ui/Image.hpp"

#include "engine/scene/ComponentRegistry.hpp"

namespace ember {

EMBER_REGISTER_COMPONENT(Image);

} // namespace ember
