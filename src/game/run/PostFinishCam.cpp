#include "game/run/PostFinishCam.hpp"

#include "engine/Engine.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/routines/Timeline.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"
#include "game/core/ObjectNeeds.hpp"

namespace emberlane {

void PostFinishCam::VisitFields(ember::FieldVisitor& v) {
    v("_vcam", _vcam);
    v("_followTime", _followTime);
}

void PostFinishCam::VisitNeeds(ember::SceneNeeds& n) const {
    NeedOnObject<ember::VirtualCamera>(n, *this, "to follow the flame after a win");
}

void PostFinishCam::Start() {
    _vcam = ember::Ref<ember::VirtualCamera>(GetComponent<ember::VirtualCamera>());
    // Tied to the component: it still hears the finish while its object is off.
    ember::Bus()
        .Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_GAME_FINISH; })
        .Subscribe([this](const GameMessage& m) { Activate(m.data.ToBool()); })
        .AddTo(*this);
    Object().SetActive(false);
}

void PostFinishCam::Activate(bool isWin) {
    if (!isWin) return;
    Object().SetActive(true);
    // On the shared runner: switching the camera's object off later must not keep
    // it following for ever.
    if (ember::VirtualCamera* vcam = _vcam.Get())
        (void)ember::Engine::Current().Routines().Start(Following(*vcam), ember::BoundTo{*vcam});
}

ember::Routine PostFinishCam::Following(ember::VirtualCamera& vcam) {
    co_await ember::Seconds{_followTime};
    vcam.ClearFollow();
}

EMBER_REGISTER_COMPONENT(PostFinishCam);

} // namespace emberlane
