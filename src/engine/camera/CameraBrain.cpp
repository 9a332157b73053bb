#include "engine/camera/CameraBrain.hpp"

#include "engine/Engine.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraRigs.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/scene/ComponentRegistry.hpp"

namespace ember {

EMBER_REGISTER_COMPONENT(CameraBrain);

VirtualCamera* CameraBrain::ChooseLive(const Scene& scene) {
    VirtualCamera* best = nullptr;
    // The scene's own list of rigs, in object order: this runs every frame.
    for (VirtualCamera* rig : CameraRigs::Of(scene)) {
        const GameObject& o = rig->Object();
        if (o.IsDestroyPending() || !o.ActiveInHierarchy()) continue;
        if (!rig->Enabled() || !rig->IsAlive()) continue;
        // Strictly better only, so on a full tie the first in object order stays.
        if (!best || rig->priority > best->priority ||
            (rig->priority == best->priority && rig->ActivationSerial() > best->ActivationSerial()))
            best = rig;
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
    if (Camera* camera = OwnCamera()) camera->fieldOfView = state.fieldOfView;
}

Camera* CameraBrain::OwnCamera() {
    // Components only ever join an object (they all go with it), so the count says
    // when to look again.
    const std::size_t count = Object().Components().size();
    if (count != cameraSeen_) {
        camera_ = GetComponent<Camera>();
        cameraSeen_ = count;
    }
    return camera_;
}

void CameraBrain::LateUpdate() { Step(Engine::Current().Time().deltaTime); }

} // namespace ember
