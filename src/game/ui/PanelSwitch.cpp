/*
 * Offers a panel's opening and closing as named operations; it keeps no state of its own, so
 * repeating one just asks for the same state again, and an empty panel reference does nothing.
 */
#include "game/ui/PanelSwitch.hpp"

#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"

namespace emberlane {

void PanelSwitch::VisitNeeds(ember::SceneNeeds& n) const { n.Reference("_panel", _panel); }

void PanelSwitch::VisitOperations(ember::OperationVisitor& v) {
    v("Open", [this] { Open(); });
    v("Close", [this] { Close(); });
}

void PanelSwitch::Open() {
    if (ember::GameObject* panel = _panel.Get()) panel->SetActive(true);
}

void PanelSwitch::Close() {
    if (ember::GameObject* panel = _panel.Get()) panel->SetActive(false);
}

EMBER_REGISTER_COMPONENT(PanelSwitch);

} // namespace emberlane
