#pragma once
// Sits on the main camera's object and, in the late phase, picks the live rig: the
// active, enabled VirtualCamera with the highest priority (ties: the one activated most
// recently, then the first in object order). It runs that rig's pipeline and copies the
// result to its own transform and to the Camera's field of view. Changes of rig cut.
#include "engine/scene/Component.hpp"

#include <cstddef>

namespace ember {

class Camera;
class Scene;
class VirtualCamera;

class CameraBrain final : public Component {
    EMBER_COMPONENT(CameraBrain)
public:
    // The rig shown by the last late phase, or null.
    VirtualCamera* LiveCamera() const { return live_.Get(); }
    // The rig that would be live now.
    static VirtualCamera* ChooseLive(const Scene& scene);

    // One late-phase step: choose, run, copy. Tests may call it directly.
    void Step(float deltaTime);

protected:
    void LateUpdate() override;

private:
    Camera* OwnCamera(); // the Camera on this object, looked up again only when it grows

    Ref<VirtualCamera> live_;
    Camera* camera_ = nullptr;
    std::size_t cameraSeen_ = 0; // components on the object when camera_ was looked up
};

} // namespace ember
