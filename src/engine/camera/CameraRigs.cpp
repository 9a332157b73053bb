#include "engine/camera/CameraRigs.hpp"

#include "engine/camera/VirtualCamera.hpp"
#include "engine/scene/Scene.hpp"

#include <algorithm>

namespace ember {

namespace {

struct SceneRigs {
    const Scene* scene;
    std::vector<VirtualCamera*> rigs; // ascending scene order
};

// One entry per scene that has rigs (an engine has one scene; tests may nest engines).
std::vector<SceneRigs>& All() {
    static std::vector<SceneRigs> all;
    return all;
}

std::vector<SceneRigs>::iterator EntryOf(const Scene* scene) {
    auto& all = All();
    return std::find_if(all.begin(), all.end(), [scene](const SceneRigs& e) { return e.scene == scene; });
}

bool Earlier(const VirtualCamera* a, const VirtualCamera* b) { return a->OrderKey() < b->OrderKey(); }

} // namespace

void CameraRigs::Join(VirtualCamera& rig) {
    const Scene* scene = &rig.Object().GetScene();
    auto it = EntryOf(scene);
    if (it == All().end()) {
        All().push_back(SceneRigs{scene, {}});
        it = All().end() - 1;
    }
    auto& rigs = it->rigs;
    rigs.insert(std::upper_bound(rigs.begin(), rigs.end(), &rig, Earlier), &rig);
}

void CameraRigs::Leave(VirtualCamera& rig) {
    auto it = EntryOf(&rig.Object().GetScene());
    if (it == All().end()) return;
    std::erase(it->rigs, &rig);
    if (it->rigs.empty()) All().erase(it); // a later scene at the same address starts afresh
}

const std::vector<VirtualCamera*>& CameraRigs::Of(const Scene& scene) {
    static const std::vector<VirtualCamera*> none;
    auto it = EntryOf(&scene);
    return it == All().end() ? none : it->rigs;
}

} // namespace ember
