#include "engine/camera/CameraBrain.hpp"

#include "engine/Engine.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/scene/ComponentRegistry.hpp"

namespace ember {

EMBER_REGISTER_COMPONENT(CameraBrain);

VirtualCamera* CameraBrain::ChooseLive(const Scene& scene) {
    VirtualCamera* best = nullptr;
    // Walks the objects directly instead of collecting them: this runs every frame.
    for (const auto& o : scene.Objects()) {
        if (o->IsDestroyPending() || !o->ActiveInHierarchy()) continue;
        for (const auto& c : o->Components()) {
            auto* rig = dynamic_cast<VirtualCamera*>(c.get());
            if (!rig || !rig->Enabled() || !rig->IsAlive()) continue;
            // Strictly better only, so on a full tie the first in object order stays.
            if (!best || rig->priority > best->priority ||
                (rig->priority == best->priority && rig->ActivationSerial() > best->ActivationSerial()))
                best = rig;
        }
    }
    return best;
}

void CameraBrain::Step(float deltaTime) {
    VirtualCamera* rig = ChooseLive(Object().GetScene());
    live_ = Ref<VirtualCamera>(rig);
    if (!rig) return;
    const CameraState& state = rig->UpdatePipeline(deltaTime);
    Transform& t = GetTransform();
    t.SetPosition(state.rawPosition);
    t.SetRotation(state.rawOrientation);
    if (Camera* camera = GetComponent<Camera>()) camera->fieldOfView = state.fieldOfView;
}

void CameraBrain::LateUpdate() { Step(Engine::Current().Time().deltaTime); }

} // namespace ember
