#pragma once
// A reader that keeps its own lists of a scene's components (the renderer keeps the
// mesh renderers it draws) is told what changes instead of walking every object each
// frame to find out. The scene calls these as the changes happen, in the middle of its
// own work: a watcher only notes them, and reads the scene later.
namespace ember {

class Component;
class Transform;

class SceneWatcher {
public:
    // The component may have started or stopped counting as live: it joined the scene,
    // was enabled or disabled, asked for late updates or stopped asking, its object was
    // activated, deactivated or moved to another parent, its destruction became pending,
    // or it is being destroyed (then it reads as not alive, and its memory goes soon
    // after: keep its Ref, not its address).
    virtual void ComponentChanged(Component& c) = 0;
    // The world pose of this transform, and of everything under it, may have changed
    // (a spin turning with game time excepted: Transform::TurnsWithTime). Said for the
    // top of each changed part of the tree, once until that pose is read again.
    virtual void PoseChanged(Transform& t) = 0;
    // The scene is being destroyed: it tells nothing more and must not be read.
    virtual void SceneGone() = 0;

protected:
    ~SceneWatcher() = default;
};

} // namespace ember
