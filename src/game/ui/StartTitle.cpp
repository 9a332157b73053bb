/*
 * Fills the title from two sources: the level number is read once in Start, while the skin's icon
 * and name change with each SKIN_CHOSEN message subscribed to in Awake. Each widget is checked on
 * its own, so one that is not set is skipped without holding back the others.
 */
#include "game/ui/StartTitle.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/Messages.hpp"
#include "game/flow/VariablesSaver.hpp"

#include <string>

namespace emberlane {

void StartTitle::VisitFields(ember::FieldVisitor& v) {
    v("_levelText", _levelText);
    v("_skinIcon", _skinIcon);
    v("_skinName", _skinName);
    v("_skinNames", _skinNames);
    v("_skinColors", _skinColors);
}

void StartTitle::VisitNeeds(ember::SceneNeeds& n) const {
    n.Singleton<VariablesSaver>("to read the level number");
    n.Reference("_levelText", _levelText);
}

void StartTitle::Awake() {
    ember::Bus()
        .Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::SKIN_CHOSEN; })
        .Subscribe([this](const GameMessage& m) { ShowSkin(m.data.ToInt()); })
        .AddTo(*this);
}

void StartTitle::Start() {
    VariablesSaver* saver = VariablesSaver::Instance();
    if (ember::Text* level = _levelText.Get(); level && saver)
        level->SetText("LEVEL " + std::to_string(saver->GetCurrentLevel()));
}

void StartTitle::ShowSkin(int colour) {
    // A negative number would become a huge index in the cast below; it leaves the title as it
    // stands.
    if (colour < 0) return;
    const auto i = static_cast<std::size_t>(colour);
    // Each list has its own bound: with three names but two colours, skin 2 changes the name and
    // keeps the icon's colour.
    if (ember::Image* icon = _skinIcon.Get(); icon && i < _skinColors.size()) icon->SetColor(_skinColors[i]);
    if (ember::Text* name = _skinName.Get(); name && i < _skinNames.size()) name->SetText(_skinNames[i]);
}

EMBER_REGISTER_COMPONENT(StartTitle);

} // namespace emberlane
