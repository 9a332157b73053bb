/*
 * Clears the virtual camera's follow target when FIRE_EXTINGUISHED arrives, using the rig that
 * Start looked up on the same object.
 */
#include "game/run/PlayerCam.hpp"

#include "engine/Engine.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"
#include "game/core/ObjectNeeds.hpp"

namespace emberlane {

void PlayerCam::VisitNeeds(ember::SceneNeeds& n) const {
    // Start looks for the rig on this very object, so the need is stated for it too.
    NeedOnObject<ember::VirtualCamera>(n, *this, "to let go of the flame");
}

void PlayerCam::Start() {
    _cam = ember::Ref<ember::VirtualCamera>(GetComponent<ember::VirtualCamera>());
    ember::Bus()
        .Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == FireMessage::Type::FIRE_EXTINGUISHED; })
        .Subscribe([this](const FireMessage&) {
            // The rig is looked up again through the reference, as it may be gone by then.
            if (ember::VirtualCamera* cam = _cam.Get()) cam->ClearFollow();
        })
        .AddTo(*this);
}

EMBER_REGISTER_COMPONENT(PlayerCam);

} // namespace emberlane
