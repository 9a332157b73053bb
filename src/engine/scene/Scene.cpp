#include "engine/scene/Scene.hpp"
#include "engine/reactive/Slot.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

namespace ember {

Scene::~Scene() {
    for (SceneWatcher* w : std::exchange(watchers_, {})) w->SceneGone();
    ++walking_; // nothing is freed under the walk; everything goes below
    for (auto& o : objects_)
        if (o->IsAlive()) o->Kill();
    objects_.clear();
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    Walking walking(*this);
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *obj;
    if (parent) ref.GetTransform().SetParent(parent, false);
    ref.adopted_ = true;
    objects_.push_back(std::move(obj));
    TakeIn(ref);
    if (ref.ActiveInHierarchy()) ref.HierarchyActiveChanged(true);
    return ref;
}

void Scene::Adopt(std::vector<std::unique_ptr<GameObject>> staged) {
    Walking walking(*this);
    std::vector<GameObject*> order;
    for (auto& o : staged) {
        o->scene_ = this;
        o->adopted_ = true;
        order.push_back(o.get());
        objects_.push_back(std::move(o));
    }
    for (GameObject* o : order) TakeIn(*o);
    // Every creation handler of the batch runs before any first-frame handler, which
    // the frame loop calls later.
    for (GameObject* o : order)
        if (o->IsAlive() && o->ActiveInHierarchy() && !o->wasActiveInHierarchy_) o->HierarchyActiveChanged(true);
}

void Scene::Replace(std::vector<std::unique_ptr<GameObject>> staged, std::string name, int buildIndex,
                    SceneLook look) {
    Walking walking(*this);
    // Children of kept roots stay with them; everything else goes now.
    std::vector<GameObject*> doomed;
    for (auto& o : objects_) {
        bool kept = false;
        for (const Transform* t = &o->GetTransform(); t; t = t->Parent())
            if (t->Object().keepAcrossLoads_) kept = true;
        if (!kept) doomed.push_back(o.get());
    }
    for (GameObject* o : doomed)
        if (o->IsAlive()) o->Kill();
    std::vector<Ref<GameObject>> orphans; // kept objects whose parent just went
    for (auto& o : objects_) {
        Transform* p = o->GetTransform().Parent();
        if (!p) continue;
        if (o->IsAlive() && !p->Object().IsAlive()) {
            // The parent's memory goes below: the kept object moves to the root where
            // it stands, rather than point at it.
            o->GetTransform().SetParent(nullptr, true);
            orphans.emplace_back(*o);
        } else if (!o->IsAlive() && p->Object().IsAlive()) {
            std::erase(p->children_, &o->GetTransform());
        }
    }
    // Freed now unless this load runs inside another walk, whose end frees them.
    if (walking_ == 1) Sweep();
    else sweepPending_ = true;
    // Under an inactive parent it was asleep; at the root it is active if it is itself.
    for (const Ref<GameObject>& o : orphans)
        if (o && o->adopted_) NotifyActivation(*o);
    pendingDestroy_.clear();
    name_ = std::move(name);
    buildIndex_ = buildIndex;
    look_ = look;
    Adopt(std::move(staged));
    // The walks over a subtree (activation, destruction) never hold more than every
    // object at once: room for that now, not in the frame that first switches on a
    // deep part of the level.
    childStack_.reserve(objects_.size());
    // Likewise the frame lists: at most every component of the scene is on one.
    std::size_t components = 0;
    for (const auto& o : objects_)
        if (o) components += o->Components().size();
    for (FrameList* list : {&starts_, &updates_, &lates_}) list->Reserve(components);
    // And room for about one more subscription or routine per component than the load
    // made: what a run adds later (a finish's flights) must not grow the pool mid-frame.
    ReserveFreeSlots(components);
}

void Scene::Destroy(GameObject& object) {
    if (object.destroyPending_ || !object.IsAlive()) return;
    object.destroyPending_ = true;
    if (!watchers_.empty())
        for (auto& c : object.components_) TellChangedNow(*c);
    for (Transform* c : object.GetTransform().Children()) Destroy(c->Object());
    pendingDestroy_.push_back(Ref<GameObject>(object));
}

void Scene::DestroyTree(GameObject& object) {
    // Children first, so a parent's components never see half-gone children.
    const std::size_t base = PushChildren(object);
    for (std::size_t i = base, end = childStack_.size(); i < end; ++i) DestroyTree(childStack_[i]->Object());
    childStack_.resize(base);
    if (object.IsAlive()) object.Kill();
    if (Transform* p = object.GetTransform().Parent()) std::erase(p->children_, &object.GetTransform());
    object.GetTransform().parent_ = nullptr;
    object.GetTransform().MarkStale(); // its cached pose was its parent's
}

void Scene::DestroyNow(GameObject& object) {
    Walking walking(*this);
    DestroyTree(object);
    sweepPending_ = true;
}

void Scene::FlushDestroyed() {
    if (pendingDestroy_.empty()) return;
    Walking walking(*this);
    auto pending = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& r : pending)
        if (GameObject* o = r.Get()) DestroyTree(*o);
    sweepPending_ = true;
}

void Scene::Sweep() {
    sweepPending_ = false;
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o->IsAlive(); });
}

GameObject* Scene::Find(std::string_view path) const {
    for (auto& o : objects_)
        if (o->IsAlive() && !o->destroyPending_ && o->Path() == path) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindAll(std::string_view path) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->IsAlive() && !o->destroyPending_ && o->Path() == path) out.push_back(o.get());
    return out;
}

void Scene::NotifyActivation(GameObject& root) {
    Walking walking(*this);
    const bool now = root.ActiveInHierarchy();
    if (now != root.wasActiveInHierarchy_) root.HierarchyActiveChanged(now);
    const std::size_t base = PushChildren(root);
    for (std::size_t i = base, end = childStack_.size(); i < end; ++i)
        if (childStack_[i]->Object().adopted_) NotifyActivation(childStack_[i]->Object());
    childStack_.resize(base);
}

std::size_t Scene::PushChildren(GameObject& parent) {
    const std::size_t base = childStack_.size();
    const auto& children = parent.GetTransform().Children();
    childStack_.insert(childStack_.end(), children.begin(), children.end());
    return base;
}

void Scene::TakeIn(GameObject& object) {
    object.order_ = nextOrder_++;
    for (auto& c : object.components_) Join(*c);
}

void Scene::Join(Component& c) {
    Track(c);
    if (!c.joined_ && c.IsAlive()) {
        c.joined_ = true;
        c.OnJoinScene();
    }
}

void Scene::TellChangedNow(Component& c) {
    if (c.object_->adopted_)
        for (SceneWatcher* w : watchers_) w->ComponentChanged(c);
}

void Scene::TellMovedNow(Transform& t) {
    if (t.object_->adopted_)
        for (SceneWatcher* w : watchers_) w->PoseChanged(t);
}

void Scene::Track(Component& c) {
    TellChanged(c);
    const GameObject& o = *c.object_;
    const bool live = o.adopted_ && o.IsAlive() && c.IsAlive() && c.enabled_ && o.ActiveInHierarchy();
    starts_.Set(c, live && !c.started_ && c.hooks_ != 0);
    updates_.Set(c, live && c.wantsUpdate_ && (c.hooks_ & Component::kUpdateHook) != 0);
    lates_.Set(c, live && c.wantsLate_ && (c.hooks_ & Component::kLateHook) != 0);
}

void Scene::TrackTree(GameObject& root) {
    for (auto& c : root.components_) Track(*c);
    for (Transform* child : root.GetTransform().Children()) TrackTree(child->Object());
}

// The three passes walk only their lists; the lists hold exactly the components a walk
// over every active object would call, in the same order (see FrameList).
void Scene::RunStarts() {
    // Most frames start nothing; the walk's guard would only sweep what is pending.
    if (starts_.Empty() && !sweepPending_) return;
    Walking walking(*this);
    starts_.Walk(LastOrder(), [this](Component& c) {
        if (!c.IsAlive() || !c.enabled_ || c.started_) return;
        c.started_ = true;
        starts_.Set(c, false);
        c.Start();
    });
}

// A listed component is alive and enabled on an active object (Track takes it out the
// moment it is not); it may still wait for its Start.
void Scene::RunUpdates() {
    Walking walking(*this);
    updates_.Walk(LastOrder(), [](Component& c) {
        assert(c.IsAlive() && c.enabled_);
        if (c.started_) c.Update();
    });
}

void Scene::RunLateUpdates() {
    Walking walking(*this);
    lates_.Walk(LastOrder(), [](Component& c) {
        assert(c.IsAlive() && c.enabled_);
        if (c.started_) c.LateUpdate();
    });
}

} // namespace ember
