#include "render/SceneChanges.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/render/ColourMark.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/Scene.hpp"

namespace emberlane::render {

namespace {
// Enough for the running frames of the shipped levels many times over; a load or a
// whole level switched at once overflows, and is read afresh.
constexpr std::size_t kMostNotes = 4096;
} // namespace

SceneChanges::SceneChanges() {
    components_.reserve(kMostNotes);
    moved_.reserve(kMostNotes);
}

SceneChanges::~SceneChanges() {
    if (scene_) scene_->Unwatch(*this);
}

bool SceneChanges::Follow(const ember::Scene& scene) {
    if (scene_ == &scene) return false;
    if (scene_) scene_->Unwatch(*this);
    scene_ = &scene;
    scene.Watch(*this);
    Clear();
    return true;
}

void SceneChanges::Clear() {
    components_.clear();
    moved_.clear();
    overflowed_ = false;
}

void SceneChanges::ComponentChanged(ember::Component& c) {
    const void* tag = c.DynamicClassTag();
    if (tag != ember::MeshRenderer::ClassTag() && tag != ember::ParticleEffect::ClassTag() &&
        tag != ember::ColourMark::ClassTag() && tag != ember::Animator::ClassTag())
        return;
    if (overflowed_) return;
    if (components_.size() == kMostNotes) {
        overflowed_ = true;
        return;
    }
    components_.push_back({ember::Ref<const ember::Component>(&c), &c, c.OrderKey(), tag});
}

void SceneChanges::PoseChanged(ember::Transform& t) {
    if (overflowed_) return;
    // A transform moved again before anything read it is noted once.
    if (!moved_.empty() && moved_.back().Get() == &t) return;
    if (moved_.size() == kMostNotes) {
        overflowed_ = true;
        return;
    }
    moved_.emplace_back(&t);
}

void SceneChanges::SceneGone() {
    scene_ = nullptr;
    Clear();
    overflowed_ = true;
}

} // namespace emberlane::render
