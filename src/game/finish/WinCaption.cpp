/*
 * On a won finish, replaces the skin caption and switches off the listed objects, provided no skin
 * is left to win. Start only subscribes; Apply does the work while the win message is being
 * delivered.
 */
#include "game/finish/WinCaption.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/Messages.hpp"
#include "game/finish/SkinProgress.hpp"

namespace emberlane {

void WinCaption::VisitFields(ember::FieldVisitor& v) {
    v("_skinProgress", _skinProgress);
    v("_caption", _caption);
    v("_allUnlockedText", _allUnlockedText);
    v("_hideWhenAllUnlocked", _hideWhenAllUnlocked);
}

void WinCaption::VisitNeeds(ember::SceneNeeds& n) const {
    n.Reference("_skinProgress", _skinProgress);
    n.Reference("_caption", _caption);
}

void WinCaption::Start() {
    // Decided at the win, before the screen slides in: the skin progress has read the
    // unlocked skins by then.
    ember::Bus()
        .Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_GAME_FINISH && m.data.ToBool(); })
        .Subscribe([this](const GameMessage&) { Apply(); })
        .AddTo(*this);
}

void WinCaption::Apply() {
    const SkinProgress* skins = _skinProgress.Get();
    // With a _skinsCount of 2, a _currentSkinIndexes of 0 leaves the scene's caption alone and 1
    // replaces it. An unset skin progress also leaves everything as it is.
    if (!skins || !skins->AllUnlocked()) return;
    if (ember::Text* caption = _caption.Get()) caption->SetText(_allUnlockedText);
    // Runs even without a caption; empty entries are skipped.
    for (const auto& object : _hideWhenAllUnlocked)
        if (ember::GameObject* o = object.Get()) o->SetActive(false);
}

EMBER_REGISTER_COMPONENT(WinCaption);

} // namespace emberlane
