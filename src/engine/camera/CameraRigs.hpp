#pragma once
// The virtual cameras of each scene in scene order, so the brain picks the live rig
// without walking every object. A rig joins when it becomes part of a scene's objects
// and leaves when it is destroyed; whether it is active and enabled is asked when the
// brain chooses.
#include <vector>

namespace ember {

class Scene;
class VirtualCamera;

class CameraRigs {
public:
    static void Join(VirtualCamera& rig);
    static void Leave(VirtualCamera& rig);
    static const std::vector<VirtualCamera*>& Of(const Scene& scene);
};

} // namespace ember
