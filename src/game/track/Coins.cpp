#include "game/track/Coins.hpp"

#include "engine/Engine.hpp"
#include "engine/math/Quat.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneNeeds.hpp"
#include "game/core/ObjectNeeds.hpp"
#include "game/ui/UIManager.hpp"

namespace emberlane {

void Coins::VisitFields(ember::FieldVisitor& v) {
    v("_pickUpFx", _pickUpFx);
    v("_rotationSpeed", _rotationSpeed);
}

void Coins::VisitNeeds(ember::SceneNeeds& n) const {
    NeedOnObject<ember::Collider>(n, *this, "to be picked up");
    n.Singleton<UIManager>("to fly the picked coin to the money counter");
}

void Coins::Awake() {
    _isActivated = false;
    _mesh = GetComponent<ember::MeshRenderer>();
    Object().TriggerEnter().Subscribe([this](ember::Collider&) { TriggerAction(); }).AddTo(*this);
    // A turn about the parent's vertical axis changes the yaw alone: the tilt and roll
    // of the coin stay as the scene set them, and the angle grows with time, not frames.
    // The transform works the turn out when it is read, so the coins far down the track
    // cost a frame nothing.
    GetTransform().SetSpin(_rotationSpeed);
}

void Coins::OnDestroy() { GetTransform().SetSpin(0); }

void Coins::TriggerAction() {
    if (_isActivated) return;
    _isActivated = true;
    if (ember::MeshRenderer* mesh = _mesh.Get()) mesh->SetEnabled(false);
    if (ember::ParticleEffect* fx = _pickUpFx.Get()) fx->Play();
    if (UIManager* ui = UIManager::Instance()) ui->SendCoins(GetTransform().Position(), 1, false, false);
}

EMBER_REGISTER_COMPONENT(Coins);

} // namespace emberlane
