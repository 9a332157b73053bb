/*
 * Starts and stops a spinning image on the fire keeper's rage messages, keeping no rage state of
 * its own: the keeper sends RAGE_START when its value reaches 1 and RAGE_END once it has burnt
 * down to 0.5 or less.
 */
#include "game/fire/RageBackground.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"
#include "game/fire/FireKeeper.hpp"
#include "game/ui/SpinningImage.hpp"

namespace emberlane {

void RageBackground::VisitFields(ember::FieldVisitor& v) { v("_spin", _spin); }

void RageBackground::Start() {
    using Type = FireMessage::Type;
    // The sender check drops rage messages that do not come from an object with a FireKeeper.
    ember::Bus()
        .Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == Type::RAGE_START && SenderCarries<FireKeeper>(m); })
        .Subscribe([this](const FireMessage&) {
            if (SpinningImage* s = _spin.Get()) s->StartSpining();
        })
        .AddTo(*this);
    ember::Bus()
        .Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == Type::RAGE_END && SenderCarries<FireKeeper>(m); })
        .Subscribe([this](const FireMessage&) {
            if (SpinningImage* s = _spin.Get()) s->StopSpining();
        })
        .AddTo(*this);
}

void RageBackground::VisitNeeds(ember::SceneNeeds& n) const {
    // Declares the image as needed by the scene, though the handlers still test it before use.
    n.Reference("_spin", _spin);
}

EMBER_REGISTER_COMPONENT(RageBackground);

} // namespace emberlane
