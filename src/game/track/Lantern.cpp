#include "game/track/Lantern.hpp"

#include "engine/Engine.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/Messages.hpp"
#include "game/settings/Vibration.hpp"
#include "game/fire/FireKeeper.hpp"

namespace emberlane {

namespace {
template <class T>
T* At(const std::vector<ember::Ref<T>>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(index)].Get();
}
void SetActive(const std::vector<ember::Ref<ember::GameObject>>& list, int index, bool active) {
    if (ember::GameObject* o = At(list, index)) o->SetActive(active);
}
} // namespace

void Lantern::VisitFields(ember::FieldVisitor& v) {
    v("_maxColors", _maxColors);
    v("_fireAdding", _fireAdding);
    v("_inactiveModel", _inactiveModel);
    v("_activeModel", _activeModel);
    v("_activateFX", _activateFX);
    v("_color", _color);
    v("_isRightColored", _isRightColored);
}

void Lantern::VisitNeeds(ember::SceneNeeds& n) const {
    // One entry per colour: a colour past the end of a list would show nothing.
    const auto check = [&](std::string_view field, std::size_t size) {
        n.Rule(static_cast<int64_t>(size) >= _maxColors, field,
               "holds " + std::to_string(size) + " entries, fewer than the " + std::to_string(_maxColors) +
                   " colours of _maxColors");
    };
    check("_inactiveModel", _inactiveModel.size());
    check("_activeModel", _activeModel.size());
    // A lantern may light up without effects, but not for some colours only.
    if (!_activateFX.empty()) check("_activateFX", _activateFX.size());
}

void Lantern::Awake() {
    _isActivated = false;
    // Registered at creation: the skin is announced from a first-frame handler.
    Object().TriggerEnter().Subscribe([this](ember::Collider& other) { TriggerAction(other); }).AddTo(*this);
    ember::Bus()
        .Receive<GameMessage>()
        .Where([](const GameMessage& m) { return m.type == GameMessage::Type::SKIN_CHOSEN; })
        .Subscribe([this](const GameMessage& m) { SetColor(m.data.ToInt()); })
        .AddTo(*this);
}

void Lantern::SetColor(int colorIndex) {
    if (!_isRightColored) {
        // The k-th colour index other than the flame's, without building the list.
        const int others = _maxColors - ((colorIndex >= 0 && colorIndex < _maxColors) ? 1 : 0);
        if (others <= 0) {
            // No other colour is in play: keep the scene's colour rather than index
            // past the end of an empty choice.
            colorIndex = static_cast<int>(_color);
        } else {
            int k = ember::Engine::Current().Rng().Range(0, others);
            int pick = 0;
            for (;; ++pick) {
                if (pick == colorIndex) continue;
                if (k-- == 0) break;
            }
            colorIndex = pick;
        }
    }
    _color = static_cast<LightColor>(colorIndex);
    SetActive(_inactiveModel, colorIndex, true);
}

void Lantern::TriggerAction(ember::Collider& other) {
    // Only the flame carries a keeper; anything else (a lane follower's volume) passes
    // through without lighting the lantern or using it up.
    FireKeeper* keeper = other.Object().GetComponent<FireKeeper>();
    if (!keeper) return;
    if (_isActivated) return;
    _isActivated = true;

    const int c = static_cast<int>(_color);
    SetActive(_inactiveModel, c, false);
    SetActive(_activeModel, c, true);
    if (ember::ParticleEffect* fx = At(_activateFX, c)) fx->Play();

    if (keeper->GetColor() == _color) {
        Vibrate(ember::HapticPattern::MediumImpact);
        ember::Bus().Publish(FireMessage(this, FireMessage::Type::INCREASE_FIRE, Payload::Float(_fireAdding)));
    } else {
        Vibrate(ember::HapticPattern::Failure);
        ember::Bus().Publish(FireMessage(this, FireMessage::Type::DECREASE_FIRE, Payload::Float(_fireAdding * 0.5f)));
    }
}

EMBER_REGISTER_COMPONENT(Lantern);

} // namespace emberlane
