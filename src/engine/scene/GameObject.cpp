/*
 * Runs the life of an object and its components (waking, enabling, disabling, destroying) and
 * answers queries about its activity and path. A changed flag or parent forgets the cached
 * activity of the subtree, and the next query settles it from the top down. An adopted object also
 * passes such changes on to its scene. Two states stay apart: activity_ is what the hierarchy
 * implies, while wasActiveInHierarchy_ is what the components were last told, and OnEnable and
 * OnDisable go by the second.
 */
#include "engine/scene/GameObject.hpp"

#include "engine/scene/Scene.hpp"

namespace ember {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->object_ = this;
    t->hooks_ = t->FrameHooks();
    // The transform takes the first slot; nothing is joined or woken, since adopted_ is still
    // false.
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Kill works through scene_, so the scene must outlive an object that is still alive here.
    if (IsAlive()) Kill();
}

std::string GameObject::Path() const {
    // Measured first, then filled from the end: one allocation however deep the object.
    std::size_t length = name_.size();
    // One more for each parent's slash: Hand under Root/Arm gives 4 + 4 + 5 = 13, then the names
    // go in at 9, 5 and 0.
    for (const Transform* p = transform_->Parent(); p; p = p->Parent()) length += p->Object().Name().size() + 1;
    std::string path(length, '/');
    std::size_t end = length;
    for (const GameObject* o = this; o;) {
        const std::string& name = o->Name();
        end -= name.size();
        path.replace(end, name.size(), name);
        const Transform* p = o->transform_->Parent();
        o = p ? &p->Object() : nullptr;
        if (o) --end; // the slash, already in place
    }
    return path;
}

bool GameObject::HasPath(std::string_view path) const {
    // From the end: each name, then a slash before it while there is a parent.
    std::size_t end = path.size();
    for (const GameObject* o = this;;) {
        const std::string& name = o->Name();
        // The size test comes first, as end - name.size() would wrap round for a name longer than
        // what is left.
        if (name.size() > end || path.compare(end - name.size(), name.size(), name) != 0) return false;
        end -= name.size();
        const Transform* p = o->transform_->Parent();
        if (!p) return end == 0;
        if (end == 0 || path[end - 1] != '/') return false;
        --end;
        o = &p->Object();
    }
}

bool GameObject::ComputeActivity() const {
    // Top down without recursion or a stack: settle the highest unknown ancestor, again
    // until this one is known (deep chains are rare and settled once).
    while (activity_ == Activity::Unknown) {
        const GameObject* o = this;
        // Climbs to the highest unknown object, whose parent is known or absent. With Root, Arm
        // and Hand all unknown, three passes settle them in that order.
        for (const Transform* p = o->transform_->Parent(); p && p->Object().activity_ == Activity::Unknown; p = p->Parent())
            o = &p->Object();
        const Transform* p = o->transform_->Parent();
        const bool parentActive = !p || p->Object().activity_ == Activity::Active;
        o->activity_ = o->activeSelf_ && parentActive ? Activity::Active : Activity::Inactive;
    }
    return activity_ == Activity::Active;
}

void GameObject::ForgetActivity() {
    if (activity_ == Activity::Unknown) return; // its descendants are forgotten already
    activity_ = Activity::Unknown;
    for (Transform* child : transform_->Children()) child->Object().ForgetActivity();
}

void GameObject::HierarchyChanged() {
    ForgetActivity();
    if (adopted_) scene_->TrackTree(*this);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Before the scene is told, so that activity asked for during those calls is worked out from
    // the new flag.
    ForgetActivity();
    if (!adopted_) return;
    scene_->TrackTree(*this);
    scene_->NotifyActivation(*this);
}

Component& GameObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.object_ = this;
    // Taken before the push, so it equals the component's slot; OrderKey uses it as the low 32
    // bits.
    ref.index_ = static_cast<uint32_t>(components_.size());
    ref.hooks_ = ref.FrameHooks();
    components_.push_back(std::move(c));
    if (adopted_) scene_->Join(ref);
    if (adopted_ && wasActiveInHierarchy_) {
        ref.awoken_ = true;
        ref.Awake();
        // Awake may have disabled or destroyed the component, so both are checked afterwards.
        if (ref.enabled_ && ref.IsAlive()) ref.OnEnable();
    }
    return ref;
}

void GameObject::HierarchyActiveChanged(bool nowActive) {
    Scene::Walking walking(*scene_);
    // Set before any handler runs, so a SetEnabled or Attach made inside one already goes by the
    // new state.
    wasActiveInHierarchy_ = nowActive;
    // Index loop: an Awake may add components to this very object.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (!c.IsAlive()) continue;
        if (nowActive) {
            if (!c.awoken_) {
                c.awoken_ = true;
                c.Awake();
            }
            if (c.enabled_ && c.IsAlive()) c.OnEnable();
        } else {
            c.routines_.Clear();
            if (c.enabled_) c.OnDisable();
        }
        // The nested call has already told the components the opposite state; going on would send
        // them stale callbacks.
        if (wasActiveInHierarchy_ != nowActive) return; // a handler flipped it back
    }
}

void GameObject::Kill() {
    // An OnDestroy that destroys its own object (or an ancestor) finds it dying already.
    if (dying_) return;
    dying_ = true;
    Scene::Walking walking(*scene_);
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (!c.IsAlive()) continue;
        if (c.awoken_) c.OnDestroy();
        c.routines_.Dispose();
        c.owned_.Dispose();
        // Only after OnDestroy, which therefore still sees a living component. The object itself
        // is marked last, once all its components are done.
        c.MarkDestroyed();
        if (c.listed_ != 0) scene_->Track(c);
        else scene_->TellChanged(c);
        if (c.joined_) {
            c.joined_ = false;
            c.OnLeaveScene();
        }
    }
    MarkDestroyed();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Tracked even while the object is inactive; the callback then waits for
    // HierarchyActiveChanged, which reads enabled_.
    if (object_ && object_->adopted_) object_->scene_->Track(*this);
    if (!object_ || !object_->adopted_ || !object_->wasActiveInHierarchy_) return;
    if (enabled) OnEnable();
    else OnDisable();
}

void Component::SetWantsLateUpdate(bool wants) {
    if (wantsLate_ == wants) return;
    wantsLate_ = wants;
    if (object_ && object_->adopted_) object_->scene_->Track(*this);
}

void Component::SetWantsUpdate(bool wants) {
    if (wantsUpdate_ == wants) return;
    wantsUpdate_ = wants;
    if (object_ && object_->adopted_) object_->scene_->Track(*this);
}

std::string Component::Describe() const {
    return (object_ ? object_->Path() : std::string("?")) + " (" + std::string(TypeName()) + ")";
}

bool Component::InvokeOperation(std::string_view name) {
    struct Finder final : OperationVisitor {
        std::string_view wanted;
        bool found = false;
        void operator()(std::string_view n, const std::function<void()>& call) override {
            if (found || n != wanted) return;
            // The first operation of that name runs during the visit; later ones with the same
            // name are passed over.
            found = true;
            call();
        }
    } finder;
    finder.wanted = name;
    VisitOperations(finder);
    return finder.found;
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && IsAlive() && object_ && object_->ActiveInHierarchy();
}

} // namespace ember
