/*
 * Waits for the finish verdict on the message bus and, on a win, activates one list of objects and
 * starts a rising routine for each transform in another. A lost verdict is filtered out before
 * Activate. Empty references in either list are skipped.
 */
#include "game/finish/FinisherObjects.hpp"

#include "engine/Engine.hpp"
#include "engine/routines/Timeline.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/Messages.hpp"

namespace emberlane {

void FinisherObjects::VisitFields(ember::FieldVisitor& v) {
    v("_objects", _objects);
    v("_flyObjects", _flyObjects);
    v("_flySpeed", _flySpeed);
}

void FinisherObjects::Start() {
    ember::Bus()
        .Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_GAME_FINISH && m.data.ToBool(); })
        .Subscribe([this](const GameMessage&) { Activate(); })
        .AddTo(*this);
}

void FinisherObjects::Activate() {
    for (const auto& o : _objects)
        if (ember::GameObject* object = o.Get()) object->SetActive(true);
    // On the shared runner, one per object: each ends with its own object only.
    for (const auto& t : _flyObjects)
        if (ember::Transform* obj = t.Get())
            (void)ember::Engine::Current().Routines().Start(FlyingHigh(*obj, _flySpeed), ember::BoundTo{*obj});
}

// The speed arrives by value and the loop uses no member, so an object keeps rising even if this
// component is destroyed first.
ember::Routine FinisherObjects::FlyingHigh(ember::Transform& obj, float speed) {
    for (;;) {
        obj.SetPosition(obj.Position() + ember::Vec3{0, speed * ember::Time().deltaTime, 0});
        co_await ember::NextFrame{};
    }
}

EMBER_REGISTER_COMPONENT(FinisherObjects);

} // namespace emberlane
