#pragma once
// What changed in the scene the gather reads since it last looked, as the scene tells
// it (ember::SceneWatcher): the mesh renderers, particle effects, colour marks and
// animators that may have started or stopped counting, and the transforms under which
// poses may have moved. It only notes them; the gather reads the scene afterwards.
//
// It holds a bounded number of notes, so a frame that changes most of the scene (a
// level loading) allocates nothing: past that it says it overflowed, and the gather
// reads the whole scene afresh instead.
#include "engine/scene/Ref.hpp"
#include "engine/scene/SceneWatcher.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace ember {
class Scene;
} // namespace ember

namespace emberlane::render {

class SceneChanges final : public ember::SceneWatcher {
public:
    struct Changed {
        ember::Ref<const ember::Component> component; // empty once it is destroyed
        const ember::Component* address;              // to find it by, never to read
        uint64_t key;                                 // its scene order (Component::OrderKey)
        const void* tag;                              // its class tag
    };

    SceneChanges();
    ~SceneChanges();
    SceneChanges(const SceneChanges&) = delete;
    SceneChanges& operator=(const SceneChanges&) = delete;

    // Watches this scene from now on, and forgets any other. True when it was not
    // watching this one: nothing known of the scene can be trusted then.
    bool Follow(const ember::Scene& scene);
    bool Overflowed() const { return overflowed_; }
    std::span<const Changed> Components() const { return components_; }
    std::span<const ember::Ref<const ember::Transform>> Moved() const { return moved_; }
    // Everything noted so far has been read.
    void Clear();

private:
    void ComponentChanged(ember::Component& c) override;
    void PoseChanged(ember::Transform& t) override;
    void SceneGone() override;

    const ember::Scene* scene_ = nullptr;
    std::vector<Changed> components_;
    std::vector<ember::Ref<const ember::Transform>> moved_;
    bool overflowed_ = false;
};

} // namespace emberlane::render
