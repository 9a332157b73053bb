#pragma once
// Opens and closes a panel that a control leads to (the settings panel from the start
// screen): Open switches the panel's object on, Close switches it off.
#include "engine/scene/Component.hpp"

namespace emberlane {

class PanelSwitch final : public ember::Component {
    EMBER_COMPONENT(PanelSwitch)
public:
    void VisitFields(ember::FieldVisitor& v) override { v("_panel", _panel); }
    void VisitNeeds(ember::SceneNeeds& n) const override;
    void VisitOperations(ember::OperationVisitor& v) override;

    void Open();
    void Close();

private:
    ember::Ref<ember::GameObject> _panel;
};

} // namespace emberlane
