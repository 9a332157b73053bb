#include "game/ui/FlyBuffer.hpp"

#include "engine/Engine.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "engine/ui/Canvas.hpp"
#include "game/ui/Bumper.hpp"
#include "game/ui/FlyingObject.hpp"
#include "game/ui/ScreenPoint.hpp"

namespace emberlane {

void FlyBuffer::VisitFields(ember::FieldVisitor& v) {
    v("_flyingObjects", _flyingObjects);
    v("_bumperBar", _bumperBar);
    v("_timeBetweenSend", _timeBetweenSend);
}

void FlyBuffer::VisitNeeds(ember::SceneNeeds& n) const {
    // Coins asked for wait for an idle coin of the pool: with none they would wait for
    // ever and never bring their money.
    n.Rule(!_flyingObjects.empty(), "_flyingObjects", "names no coins, so no coin would ever fly or bring its money");
}

void FlyBuffer::Start() { _mainCamera = ember::Camera::Main(); }

ember::Vec3 FlyBuffer::ToCanvas(ember::Vec3 world) const {
    const ember::Camera* camera = _mainCamera.Get();
    const ember::Canvas* canvas = ember::Canvas::Of(Object());
    if (!camera || !canvas) return {world.x, world.y, 0};
    // The canvas is stretched over the whole screen, so the camera's viewport point
    // lands on the same place of the canvas whatever the window's size.
    const ember::Vec3 v = camera->WorldToViewportPoint(world);
    const ember::Vec2 c = canvas->ViewportToCanvas(v.x, v.y);
    return {c.x, c.y, 0};
}

FlyingObject* FlyBuffer::IdleCoin() const {
    for (const auto& ref : _flyingObjects) {
        FlyingObject* coin = ref.Get();
        if (coin && !coin->Object().ActiveInHierarchy()) return coin;
    }
    return nullptr;
}

void FlyBuffer::SendFlyObjectsToCounter(ember::Vec3 startPos, int count, bool isRemove, bool isScreenPoint) {
    const ember::Vec3 start = isScreenPoint ? ember::Vec3{startPos.x, startPos.y, 0} : ToCanvas(startPos);
    if (count < 0) count = 0;
    waiting_ += count;
    (void)StartRoutine(Sending(start, count, isRemove));
}

ember::Routine FlyBuffer::Sending(ember::Vec3 start, int count, bool isRemove) {
    // Coins still owed when the routine goes (the pool switched off, the scene
    // unloading) leave the waiting count with it.
    struct Owed {
        ember::Ref<FlyBuffer> buffer;
        int count;
        ~Owed() {
            if (FlyBuffer* b = buffer.Get()) b->waiting_ -= count;
        }
    } owed{ember::Ref<FlyBuffer>(this), count};

    for (int i = 0; i < count; ++i) {
        FlyingObject* coin = IdleCoin();
        // Every coin busy: this one leaves as soon as one lands.
        while (!coin) {
            co_await ember::NextFrame{};
            coin = IdleCoin();
        }
        PlaceAtScreenPoint(coin->Object(), start);
        Bumper* bumper = _bumperBar.Get();
        const ember::Vec3 destination = bumper ? ScreenPointOf(bumper->Object()) : start;
        --owed.count;
        --waiting_;
        coin->StartMove(destination, _bumperBar, isRemove);
        co_await ember::Seconds{_timeBetweenSend};
    }
}

EMBER_REGISTER_COMPONENT(FlyBuffer);

} // namespace emberlane
