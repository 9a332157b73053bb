#include "game/fire/FireBar.hpp"

#include "engine/Engine.hpp"
#include "engine/reactive/ReactiveFloat.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "engine/ui/Slider.hpp"
#include "game/core/Messages.hpp"
#include "game/fire/FireKeeper.hpp"

namespace emberlane {

void FireBar::VisitFields(ember::FieldVisitor& v) {
    v("_slider", _slider);
    v("_originScale", _originScale);
    v("_maxScale", _maxScale);
    v("_scaleStep", _scaleStep);
}

void FireBar::VisitNeeds(ember::SceneNeeds& n) const {
    n.Reference("_slider", _slider);
}

void FireBar::Awake() {
    using Type = FireMessage::Type;
    auto fromKeeper = [](Type type) {
        return [type](const FireMessage& m) { return m.type == type && SenderCarries<FireKeeper>(m); };
    };
    ember::Bus()
        .Receive<FireMessage>()
        .Where(fromKeeper(Type::SUBSCRIBE_FIRE))
        .Subscribe([this](const FireMessage& m) {
            if (auto* fire = m.data.As<ember::ReactiveFloat>()) Watch(*fire);
        })
        .AddTo(*this);
    ember::Bus().Receive<FireMessage>().Where(fromKeeper(Type::RAGE_START)).Subscribe([this](const FireMessage&) { StartBumping(); }).AddTo(*this);
    ember::Bus().Receive<FireMessage>().Where(fromKeeper(Type::RAGE_END)).Subscribe([this](const FireMessage&) { StopBumping(); }).AddTo(*this);
    _originScale = GetTransform().LocalScale().x;
}

void FireBar::Watch(ember::ReactiveFloat& fire) {
    fire_ = ember::Ref<ember::ReactiveFloat>(&fire);
    seen_ = fire.Value();
    if (ember::Slider* slider = _slider.Get()) slider->SetValue(seen_);
    // Polled once a frame rather than on every change: the bar shows the value that
    // holds at the frame's check, however many changes a frame had.
    polling_.Dispose();
    polling_ = ember::Engine::Current().EveryUpdate().Subscribe([this] { Poll(); });
    polling_.AddTo(*this);
}

void FireBar::Poll() {
    const ember::ReactiveFloat* fire = fire_.Get();
    if (!fire || fire->Value() == seen_) return;
    seen_ = fire->Value();
    if (ember::Slider* slider = _slider.Get()) slider->SetValue(seen_);
}

void FireBar::StartBumping() {
    if (_isRaging) return;
    // A pulse told to stop may not have seen it yet (rage ended and began again within
    // a frame): it goes now, so only one pulse ever scales the bar.
    pulse_.Dispose();
    pulse_ = StartRoutine(Spining());
}

ember::Routine FireBar::Spining() {
    ember::Transform& t = GetTransform();
    float s = _scaleStep;
    _isRaging = true;
    while (_isRaging) {
        ember::Vec3 scale = t.LocalScale();
        const float grow = s * ember::Time().deltaTime;
        scale.x += grow;
        scale.y += grow;
        t.SetLocalScale(scale);
        if (scale.x > _maxScale && scale.y > _maxScale) s = -s;
        else if (scale.x < _originScale && scale.y < _originScale) s = -s;
        co_await ember::NextFrame{};
    }
}

EMBER_REGISTER_COMPONENT(FireBar);

} // namespace emberlane
