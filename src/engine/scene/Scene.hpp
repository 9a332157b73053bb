#pragma once
// The objects of the loaded scene and the per-frame calls into their components.
// There is one Scene for the life of the engine; loading another scene file replaces
// its contents except for the objects kept across loads.
#include "engine/math/Color.hpp"
#include "engine/scene/FrameList.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneWatcher.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ember {

// Scene-wide look settings that the game may animate (the fog changer does).
struct SceneLook {
    bool fog = false;
    float fogStart = 0;
    float fogEnd = 300;
    Color fogColor{0.05f, 0.04f, 0.1f, 1};
    Color background{0.05f, 0.04f, 0.1f, 1};
    Color ambient{0.35f, 0.32f, 0.4f, 1};
    Vec3 lightDirection{-0.3f, -1.0f, 0.4f};
    Color lightColor{1, 0.95f, 0.85f, 1};
};

class Scene {
public:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // A new, active object at the root. Its components' Awake runs as they are added
    // when the object is active (AddComponent), as the engine does for spawned objects.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);

    // Deferred: the object and its children go at the end of the frame.
    void Destroy(GameObject& object);
    // Immediate, for scene replacement and tests: the object's and its children's
    // OnDestroy run now. Called from a handler the scene is running (an OnDisable, an
    // OnDestroy, a frame pass), the memory is freed only once that handler's walk has
    // ended, so no walk reads an object that is gone.
    void DestroyNow(GameObject& object);

    // By path from the root ("Track/Lane1"); the first match.
    GameObject* Find(std::string_view path) const;
    std::vector<GameObject*> FindAll(std::string_view path) const;

    // The first active, enabled component of class T in object order.
    template <class T>
    T* FindFirstActive() const {
        for (auto& o : objects_) {
            if (o->IsDestroyPending() || !o->ActiveInHierarchy()) continue;
            for (auto& c : o->Components())
                if (auto* t = ComponentCast<T>(c.get()); t && c->Enabled() && c->IsAlive()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAllOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->IsDestroyPending() || (!includeInactive && !o->ActiveInHierarchy())) continue;
            for (auto& c : o->Components())
                if (auto* t = ComponentCast<T>(c.get()); t && c->IsAlive()) out.push_back(t);
        }
        return out;
    }

    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

    // Frame phases, called by the engine in order.
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void FlushDestroyed();

    // Scene replacement: everything not kept across loads is destroyed now, then the
    // staged objects are adopted in order and woken.
    void Replace(std::vector<std::unique_ptr<GameObject>> staged, std::string name, int buildIndex,
                 SceneLook look);
    // Adopts objects built outside the scene (a prefab instance) and wakes them.
    void Adopt(std::vector<std::unique_ptr<GameObject>> staged);

    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    SceneLook& Look() { return look_; }
    const SceneLook& Look() const { return look_; }

    // Called by GameObject when its hierarchy activity changes.
    void NotifyActivation(GameObject& root);

    // Watchers are told of every change to the standing of the adopted objects'
    // components and poses until they unwatch (see SceneWatcher). Watching changes
    // nothing in the scene, so a reader of a const scene may watch it.
    void Watch(SceneWatcher& watcher) const { watchers_.push_back(&watcher); }
    void Unwatch(SceneWatcher& watcher) const { std::erase(watchers_, &watcher); }

    // Frame lists: what the next starts, updates and late updates would call.
    std::size_t PendingStartCount() const { return starts_.Count(); }
    std::size_t UpdateCount() const { return updates_.Count(); }
    std::size_t LateUpdateCount() const { return lates_.Count(); }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    void TellChanged(Component& c) {
        if (!watchers_.empty()) TellChangedNow(c);
    }
    void TellMoved(Transform& t) {
        if (!watchers_.empty()) TellMovedNow(t);
    }
    void TellChangedNow(Component& c);
    void TellMovedNow(Transform& t);
    void DestroyTree(GameObject& object);
    // Held while the scene walks objects or runs their handlers; the last one to go
    // frees the objects destroyed meanwhile.
    class Walking {
    public:
        explicit Walking(Scene& scene) : scene_(scene) { ++scene_.walking_; }
        ~Walking() {
            if (--scene_.walking_ == 0 && scene_.sweepPending_) scene_.Sweep();
        }
        Walking(const Walking&) = delete;
        Walking& operator=(const Walking&) = delete;

    private:
        Scene& scene_;
    };
    void Sweep(); // frees the objects destroyed so far
    void Wake(GameObject& object); // Awake + OnEnable of an object now active
    void TakeIn(GameObject& object); // gives it its order and lists its components
    void Join(Component& c);         // a component now belongs to an adopted object
    // Puts the component in or out of each frame list as its state asks.
    void Track(Component& c);
    void TrackTree(GameObject& root);
    // Puts the parent's children, as they are now, on top of childStack_ and returns
    // where they start. Handlers called on one child may reparent or add children; the
    // walks that call them go over this copy, which allocates nothing once it has grown.
    // Nested walks stack above it and take their part off before returning.
    std::size_t PushChildren(GameObject& parent);
    uint32_t LastOrder() const { return nextOrder_ - 1; }

    std::vector<std::unique_ptr<GameObject>> objects_;
    uint32_t nextOrder_ = 1;
    FrameList starts_{1};
    FrameList updates_{2};
    FrameList lates_{4};
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::vector<Transform*> childStack_;
    int walking_ = 0;
    bool sweepPending_ = false;
    std::string name_;
    int buildIndex_ = -1;
    SceneLook look_;
    mutable std::vector<SceneWatcher*> watchers_;
};

} // namespace ember
