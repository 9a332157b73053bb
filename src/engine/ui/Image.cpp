/*
 * Enters the image in its scene's pointer target list on joining and removes it on leaving.
 */
#include "engine/ui/Image.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/ui/PointerTargets.hpp"

namespace ember {

EMBER_REGISTER_COMPONENT(Image);

void Image::OnJoinScene() { PointerTargets::Join(*this, PointerTargets::Kind::Image); }
void Image::OnLeaveScene() { PointerTargets::Leave(*this); }

} // namespace ember
