/*
 * Enters the label in its scene's pointer target list on joining and removes it on leaving.
 */
#include "engine/ui/Text.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/ui/PointerTargets.hpp"

namespace ember {

EMBER_REGISTER_COMPONENT(Text);

void Text::OnJoinScene() { PointerTargets::Join(*this, PointerTargets::Kind::Text); }
void Text::OnLeaveScene() { PointerTargets::Leave(*this); }

} // namespace ember
