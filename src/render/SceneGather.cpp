#include "render/SceneGather.hpp"

#include "engine/Engine.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/math/Hash.hpp"
#include "engine/math/MathUtil.hpp"
#include "engine/render/ColourMark.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/scene/Scene.hpp"
#include "render/SceneryMesh.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace emberlane::render {

using ember::Vec3;

namespace {

float AxisLength(const Mat4& m, int c) {
    return std::sqrt(m.At(0, c) * m.At(0, c) + m.At(1, c) * m.At(1, c) + m.At(2, c) * m.At(2, c));
}

// How far along its axes a model matrix stretches the unit mesh: the halo's radius.
float LargestAxis(const Mat4& m) { return std::max({AxisLength(m, 0), AxisLength(m, 1), AxisLength(m, 2)}); }

// Longest over shortest extent of the drawn shape; flat shapes count their two sides.
float Elongation(const Mat4& m, MeshShape shape) {
    const float x = AxisLength(m, 0), y = AxisLength(m, 1), z = AxisLength(m, 2);
    const bool flat = shape == MeshShape::Plane || shape == MeshShape::Quad;
    const float shortest = flat ? std::min(x, shape == MeshShape::Plane ? z : y) : std::min({x, y, z});
    const float longest = flat ? std::max(x, shape == MeshShape::Plane ? z : y) : std::max({x, y, z});
    return longest / std::max(shortest, 1e-4f);
}

// A strip longer than this many times its width lights only itself: a round halo
// sized by its length would wash over the whole screen.
constexpr float kMostElongatedGlow = 4.0f;

// A flame drawn under this share of its designed size starts to gutter...
constexpr float kGutterFrom = 0.77f;
// ...and at this share it gutters all it can.
constexpr float kDyingAt = 0.5f;

// How a scene's mesh kind is drawn: which shape, and for generated scenery which of its
// parts, how many variants there are to choose from, and how it may be turned.
struct KindLook {
    MeshShape shape;
    uint8_t firstPart = 0;
    uint8_t variants = 1;
    uint8_t turns = 1;    // even steps of a full turn about the vertical it may take
    bool jitter = false;  // scaled down a little, by the same factor for every part of an object
};

KindLook LookOf(ember::MeshKind kind) {
    using ember::MeshKind;
    switch (kind) {
    case MeshKind::Box: return {MeshShape::Box};
    case MeshKind::Sphere: return {MeshShape::Sphere};
    case MeshKind::Cylinder: return {MeshShape::Cylinder};
    case MeshKind::Cone: return {MeshShape::Cone};
    case MeshKind::Plane: return {MeshShape::Plane};
    case MeshKind::Quad: return {MeshShape::Quad};
    case MeshKind::Flame: return {MeshShape::Cone}; // a flame fills the cone's box, and glows as it would
    // A rock turns only half way, so it stays inside its obstacle's footprint.
    case MeshKind::Rock: return {MeshShape::Rock, 0, kRockVariants, 2, true};
    case MeshKind::RockTop: return {MeshShape::Rock, kRockVariants, kRockVariants, 2, true};
    case MeshKind::Crystal: return {MeshShape::Spire, kTreeVariants, kCrystalVariants, 8, true};
    case MeshKind::Tree: return {MeshShape::Spire, 0, kTreeVariants, 8, true};
    case MeshKind::Log: return {MeshShape::Log, 0, kLogVariants, 8, true};
    // The head must stay square about its orb.
    case MeshKind::LanternHead: return {MeshShape::Log, kLanternHeadPart};
    }
    return {MeshShape::Box};
}

// Eighths of a turn about the vertical as quaternions (sine and cosine of half the angle,
// written out so that every build has the same bits).
constexpr float kS = 0.38268343f, kC = 0.92387953f, kH = 0.70710678f;
constexpr ember::Quat kEighthTurns[8] = {{0, 0, 0, 1},   {0, kS, 0, kC},  {0, kH, 0, kH},  {0, kC, 0, kS},
                                         {0, 1, 0, 0},   {0, kC, 0, -kS}, {0, kH, 0, -kH}, {0, kS, 0, -kC}};

// The object's world matrix through its parent chain, exact also under non-uniform
// parent scales.
Mat4 WorldMatrix(const ember::Transform& t) {
    Mat4 local = Mat4::FromTrs(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
    for (const ember::Transform* p = t.Parent(); p; p = p->Parent())
        local = Mat4::FromTrs(p->LocalPosition(), p->LocalRotation(), p->LocalScale()) * local;
    return local;
}

// How far from the object's position its mesh or its glow may draw anything. The mesh's
// matrix (the parent chain, a generated shape's turn and its size of at most 1, then the
// renderer's offset and size) stretches no direction more than the product of the
// largest scale of each transform up the chain; the unit mesh lies within half its size
// of its centre, and a glow's card reaches under twice the mesh's radius beyond it. The
// sum is taken three times over against rounding and shapes a little out of their box.
float Reach(const ember::Transform& t, const ember::MeshRenderer& mr) {
    float stretch = 1;
    for (const ember::Transform* p = &t; p; p = p->Parent()) {
        const Vec3 s = p->LocalScale();
        stretch *= std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    }
    const Vec3 size = mr.size;
    return 3.0f * stretch * (mr.center.Length() + std::fabs(size.x) + std::fabs(size.y) + std::fabs(size.z)) + 0.1f;
}

// The six planes of the view volume (left, right, bottom, top, near, far) from its
// matrix, facing inwards and of unit normal, so a point's signed distance is the dot
// product plus the fourth value.
void ViewPlanes(const Mat4& m, std::array<std::array<float, 4>, 6>& planes) {
    for (int i = 0; i < 6; ++i) {
        const int row = i / 2;
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        std::array<float, 4> p{};
        for (int c = 0; c < 4; ++c) p[static_cast<std::size_t>(c)] = m.At(3, c) + sign * m.At(row, c);
        const float n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (n > 0)
            for (float& v : p) v /= n;
        planes[static_cast<std::size_t>(i)] = p;
    }
}

} // namespace

const ember::Camera* FindMainCamera(const ember::Scene& scene) {
    // Walks the objects itself: FindAllOfType would build a list every frame.
    const ember::Camera* first = nullptr;
    for (const auto& o : scene.Objects()) {
        if (o->IsDestroyPending() || !o->ActiveInHierarchy()) continue;
        for (const auto& c : o->Components()) {
            const auto* camera = ember::ComponentCast<ember::Camera>(c.get());
            if (!camera || !camera->IsAlive() || !camera->Enabled()) continue;
            if (camera->isMain) return camera;
            if (!first) first = camera;
        }
    }
    return first;
}

AnimatorPose PoseOf(const ember::Animator& animator) {
    // The controller has no clips: its parameters become small procedural motions, read
    // from how long ago each was set, so drawing never changes the controller.
    AnimatorPose pose;
    const float rate = animator.speed;
    const float jump = animator.SecondsSinceTrigger("Jump") * rate;
    constexpr float kJump = 0.45f;
    if (jump >= 0 && jump < kJump) {
        const float k = jump / kJump;
        pose.offset.y += 0.6f * std::sin(ember::kPi * k);
        pose.scale.y *= 1.0f + 0.25f * std::sin(2.0f * ember::kPi * k);
    }
    if (animator.GetBool("Running") || animator.GetBool("IsWalking")) {
        const float t = animator.SecondsSinceChange("Running") * rate;
        const float s = std::sin(t * 14.0f);
        pose.scale.y *= 1.0f + 0.06f * s;
        pose.scale.x *= 1.0f - 0.03f * s;
        pose.scale.z *= 1.0f - 0.03f * s;
    }
    if (animator.GetBool("Dance")) {
        const float t = animator.SecondsSinceChange("Dance") * rate;
        pose.offset.y += 0.15f * std::fabs(std::sin(t * 6.0f));
        pose.offset.x += 0.1f * std::sin(t * 3.0f);
    }
    if (animator.GetBool("Burn") || animator.IsTriggerSet("Burn")) {
        const float t = animator.SecondsSinceTrigger("Burn") * rate;
        const float s = 1.0f + 0.08f * std::sin(t * 25.0f);
        pose.scale = ember::Scale(pose.scale, Vec3{s, s, s});
    }
    return pose;
}

namespace {

// A listed component: alive and enabled on an active object whose destruction is not
// pending, as a walk over the scene would find it.
bool Counts(const ember::Component& c) {
    const ember::GameObject& o = c.Object();
    return c.IsAlive() && c.Enabled() && !o.IsDestroyPending() && o.ActiveInHierarchy();
}

// An effect draws only while it has particles, and has them only while it asks for
// late updates (it stops asking once it has none and emits no more).
bool Busy(const ember::ParticleEffect& fx) { return Counts(fx) && fx.WantsLateUpdate(); }

// The object's animator that counts: its first live one, enabled or not.
const ember::Component* FirstAnimator(const ember::GameObject& o) {
    for (const auto& c : o.Components())
        if (c->DynamicClassTag() == ember::Animator::ClassTag() && c->IsAlive()) return c.get();
    return nullptr;
}

bool Animates(const ember::GameObject& o) {
    const ember::Component* a = FirstAnimator(o);
    return a && a->Enabled() && !o.IsDestroyPending() && o.ActiveInHierarchy();
}

uint32_t ObjectOrder(const ember::Component& c) { return static_cast<uint32_t>(c.OrderKey() >> 32); }

// The grid's cells, in world units: a few obstacles' width.
constexpr float kCell = 16.0f;

} // namespace

SceneGather::SceneGather() = default;
SceneGather::~SceneGather() = default;

void SceneGather::Gather(const ember::Scene& scene, float width, float height, SceneDraw& out) {
    out.Clear();
    out.look = scene.Look();
    out.sky = SkyColorsFor(out.look);
    out.farGroundHeight = kFarGroundHeight;
    largestGround_ = 0;
    const ember::Camera* camera = FindMainCamera(scene);
    if (!camera || width <= 0 || height <= 0) return;
    const ember::Transform& ct = camera->GetTransform();
    const Vec3 camPos = ct.Position();
    const ember::Quat camRot = ct.Rotation();
    const Vec3 camForward = camRot * Vec3::Forward();
    out.hasCamera = true;
    out.cameraPosition = camPos;
    out.cameraRight = camRot * Vec3::Right();
    out.cameraUp = camRot * Vec3::Up();
    out.cameraForward = camForward;
    out.tanHalfFovY = std::tan(0.5f * camera->fieldOfView * ember::kPi / 180.0f);
    out.tanHalfFovX = out.tanHalfFovY * width / height;
    out.viewProj = Mat4::Perspective(camera->fieldOfView, width / height, camera->nearClip, camera->farClip) *
                   Mat4::ViewFromCamera(camPos, camRot);

    items_.clear();
    staged_.clear();
    // Game time drives what is only drawn (the fire's flicker), so a frame-stepped run
    // draws the same pictures every time.
    const double now = ember::Engine::HasCurrent() ? ember::Engine::Current().Time().time : 0.0;
    frameDt_ = static_cast<float>(now - lastSeconds_);
    lastSeconds_ = now;
    out.seconds = static_cast<float>(std::fmod(now, 600.0));
    flameCount_ = 0;
    ViewPlanes(out.viewProj, planes_);

    // Bring the lists up to date: from what the scene told, or afresh.
    if (changes_.Follow(scene) || changes_.Overflowed()) ReadAfresh(scene);
    else ReadChanges();
    changes_.Clear();

    // Particles and colour marks go out in scene order, as listed.
    for (const Listed& l : effects_) AddParticles(*static_cast<const ember::ParticleEffect*>(l.component), out);
    if (marks_)
        for (MarkEntry& m : marksListed_) AddMark(m, out);

    // The meshes to look at: those always read and those the view may hold, in scene
    // order, so they are drawn (and their flames and ground counted) as a walk over
    // the scene would.
    visit_.clear();
    for (uint32_t slot : always_) visit_.emplace_back(entries_[slot].key, slot);
    grid_.Visit(planes_, [this](uint32_t slot) { visit_.emplace_back(entries_[slot].key, slot); });
    std::sort(visit_.begin(), visit_.end());
    for (const auto& [key, slot] : visit_) AddMesh(slot, camPos, camForward, out);

    // Opaque first, grouped by shape (colours are per instance, so one call per shape);
    // then blended ones from far to near, grouped while neighbours share a shape.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.transparent) return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
        return a.shape != b.shape ? a.shape < b.shape : a.order < b.order;
    });
    for (const Item& item : items_) {
        MeshBatch* last = out.batches.empty() ? nullptr : &out.batches.back();
        if (!last || last->shape != item.shape || last->transparent != item.transparent)
            out.batches.push_back({item.shape, static_cast<uint32_t>(out.instances.size()), 0, item.transparent});
        out.instances.push_back(staged_[item.order]);
        ++out.batches.back().count;
    }
}

void SceneGather::ReadAfresh(const ember::Scene& scene) {
    // One walk over the scene in its order, which is also the order of the keys.
    meshes_.clear();
    effects_.clear();
    marksListed_.clear();
    animated_.clear();
    always_.clear();
    freeSlots_.clear();
    entries_.clear();
    std::size_t renderers = 0, effects = 0, marks = 0;
    Vec3 lo{INFINITY, 0, INFINITY}, hi{-INFINITY, 0, -INFINITY};
    for (const auto& object : scene.Objects()) {
        const bool live = !object->IsDestroyPending() && object->ActiveInHierarchy();
        bool animatorSeen = false;
        for (const auto& component : object->Components()) {
            // The class first: it is read from the component itself, while whether it
            // is alive is read from elsewhere, and most components are of no interest.
            const ember::Component* c = component.get();
            const void* tag = c->DynamicClassTag();
            if (tag == ember::Animator::ClassTag()) {
                // An object's first live animator is the one that counts, enabled or not.
                if (animatorSeen || !c->IsAlive()) continue;
                animatorSeen = true;
                if (live && c->Enabled()) animated_.emplace_back(ObjectOrder(*c), object.get());
                continue;
            }
            const bool mesh = tag == ember::MeshRenderer::ClassTag();
            const bool fx = tag == ember::ParticleEffect::ClassTag();
            const bool mark = tag == ember::ColourMark::ClassTag();
            // Counted live or not: room for every one of them to be listed later.
            if (mesh) ++renderers;
            if (fx) ++effects;
            if (mark) ++marks;
            if (!(mesh || fx || mark) || !live || !c->Enabled() || !c->IsAlive()) continue;
            if (mesh) {
                meshes_.push_back({c->OrderKey(), c, kNone});
                const Vec3 p = c->GetTransform().Position();
                if (std::isfinite(p.x) && std::isfinite(p.z))
                    lo = {std::min(lo.x, p.x), 0, std::min(lo.z, p.z)}, hi = {std::max(hi.x, p.x), 0, std::max(hi.z, p.z)};
            } else if (fx) {
                if (static_cast<const ember::ParticleEffect*>(c)->WantsLateUpdate())
                    effects_.push_back({c->OrderKey(), c, kNone});
            } else {
                marksListed_.push_back({c->OrderKey(), static_cast<const ember::ColourMark*>(c)});
            }
        }
    }
    // Objects adopted while others were being taken in may stand out of key order.
    std::stable_sort(meshes_.begin(), meshes_.end());
    std::stable_sort(effects_.begin(), effects_.end());
    std::stable_sort(marksListed_.begin(), marksListed_.end());
    std::sort(animated_.begin(), animated_.end());
    // Room for all of them and a few spawned later, so a running frame that lists one
    // does not allocate.
    constexpr std::size_t kSpare = 64;
    meshes_.reserve(renderers + kSpare);
    effects_.reserve(effects + kSpare);
    marksListed_.reserve(marks + kSpare);
    entries_.reserve(renderers + kSpare);
    freeSlots_.reserve(renderers + kSpare);
    always_.reserve(renderers + kSpare);
    visit_.reserve(renderers + kSpare);
    animated_.reserve(scene.Objects().size() + kSpare);
    walk_.reserve(scene.Objects().size() + kSpare);
    if (!(lo.x <= hi.x)) lo = hi = Vec3{};
    grid_.Reset(lo, hi, kCell, renderers + kSpare);
    for (Listed& l : meshes_) {
        const auto& mr = *static_cast<const ember::MeshRenderer*>(l.component);
        l.slot = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
        entries_.back().key = l.key;
        entries_.back().renderer = &mr;
        // A generated shape's seed comes from where its object stands when first asked:
        // asked of every renderer as it is listed, so one listed late looks the same.
        if (const KindLook look = LookOf(mr.mesh); look.variants > 1 || look.turns > 1 || look.jitter)
            (void)mr.ShapeSeed();
        Place(l.slot);
    }
}

void SceneGather::ReadChanges() {
    for (const SceneChanges::Changed& change : changes_.Components()) {
        const ember::Component* c = change.component.Get(); // null: destroyed
        if (change.tag == ember::MeshRenderer::ClassTag()) {
            if (c && Counts(*c)) ListMesh(*static_cast<const ember::MeshRenderer*>(c));
            else UnlistMesh(change.key, change.address);
        } else if (change.tag == ember::ParticleEffect::ClassTag()) {
            Relist(effects_, change.key, change.address, c && Busy(*static_cast<const ember::ParticleEffect*>(c)));
        } else if (change.tag == ember::ColourMark::ClassTag()) {
            // Cast only once it is known to be alive: its address may be of freed memory.
            RelistMark(change.key, change.address, c && Counts(*c) ? static_cast<const ember::ColourMark*>(c) : nullptr);
        } else {
            AnimatorChanged(static_cast<uint32_t>(change.key >> 32), c ? &c->Object() : nullptr);
        }
    }
    // Poses: every listed renderer under a moved transform is placed again.
    for (const ember::Ref<const ember::Transform>& moved : changes_.Moved())
        if (const ember::Transform* t = moved.Get()) Replace(*t);
}

void SceneGather::ListMesh(const ember::MeshRenderer& mr) {
    const uint64_t key = mr.OrderKey();
    auto it = std::lower_bound(meshes_.begin(), meshes_.end(), Listed{key, nullptr, 0});
    if (it != meshes_.end() && it->key == key && it->component == &mr) {
        Place(it->slot); // listed already; its object may have moved
        return;
    }
    if (it != meshes_.end() && it->key == key) {
        // Another component's key, so that one is gone unreported; it cannot be,
        // but a stale entry must never be read.
        UnlistMesh(key, it->component);
        it = std::lower_bound(meshes_.begin(), meshes_.end(), Listed{key, nullptr, 0});
    }
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        entries_[slot] = MeshEntry{};
    } else {
        slot = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    entries_[slot].key = key;
    entries_[slot].renderer = &mr;
    meshes_.insert(it, Listed{key, &mr, slot});
    if (const KindLook look = LookOf(mr.mesh); look.variants > 1 || look.turns > 1 || look.jitter) (void)mr.ShapeSeed();
    Place(slot);
}

void SceneGather::UnlistMesh(uint64_t key, const ember::Component* address) {
    auto it = std::lower_bound(meshes_.begin(), meshes_.end(), Listed{key, nullptr, 0});
    if (it == meshes_.end() || it->key != key || it->component != address) return;
    const uint32_t slot = it->slot;
    meshes_.erase(it);
    grid_.Take(slot);
    LeaveAlways(slot);
    entries_[slot] = MeshEntry{};
    freeSlots_.push_back(slot);
}

void SceneGather::Relist(std::vector<Listed>& list, uint64_t key, const ember::Component* address, bool live) {
    auto it = std::lower_bound(list.begin(), list.end(), Listed{key, nullptr, 0});
    const bool listed = it != list.end() && it->key == key;
    if (listed && (!live || it->component != address)) {
        list.erase(it);
        it = std::lower_bound(list.begin(), list.end(), Listed{key, nullptr, 0});
    } else if (listed) {
        return;
    }
    if (live) list.insert(it, Listed{key, address, kNone});
}

template <class Fn>
void SceneGather::ForEachUnder(const ember::Transform& root, Fn&& fn) {
    walk_.clear();
    walk_.push_back(&root);
    while (!walk_.empty()) {
        const ember::Transform* t = walk_.back();
        walk_.pop_back();
        for (const auto& c : t->Object().Components()) fn(*c);
        for (const ember::Transform* child : t->Children()) walk_.push_back(child);
    }
}

void SceneGather::RelistMark(uint64_t key, const ember::Component* address, const ember::ColourMark* live) {
    auto it = std::lower_bound(marksListed_.begin(), marksListed_.end(), MarkEntry{key, nullptr});
    const bool listed = it != marksListed_.end() && it->key == key;
    const ember::Component* kept = listed ? it->mark : nullptr;
    if (listed && (!live || kept != address)) {
        marksListed_.erase(it);
        it = std::lower_bound(marksListed_.begin(), marksListed_.end(), MarkEntry{key, nullptr});
    } else if (listed) {
        it->known = false; // its object may have moved to another parent
        return;
    }
    if (live) marksListed_.insert(it, MarkEntry{key, live});
}

void SceneGather::AnimatorChanged(uint32_t order, const ember::GameObject* o) {
    auto it = std::lower_bound(animated_.begin(), animated_.end(), std::pair<uint32_t, const ember::GameObject*>{order, nullptr});
    const bool was = it != animated_.end() && it->first == order;
    const bool is = o && Animates(*o);
    if (was == is) return;
    if (is) animated_.insert(it, {order, o});
    else animated_.erase(it);
    // What it moves is read afresh; a destroyed object's renderers went with it.
    if (!o) return;
    ForEachUnder(o->GetTransform(), [this](const ember::Component& c) {
        if (c.DynamicClassTag() != ember::MeshRenderer::ClassTag()) return;
        if (const uint32_t slot = SlotOf(c); slot != kNone) {
            entries_[slot].pivotKnown = false;
            Place(slot);
        }
    });
}

void SceneGather::Replace(const ember::Transform& root) {
    ForEachUnder(root, [this](const ember::Component& c) {
        const void* tag = c.DynamicClassTag();
        if (tag == ember::MeshRenderer::ClassTag()) {
            if (const uint32_t slot = SlotOf(c); slot != kNone && Refresh(entries_[slot])) Place(slot);
        } else if (tag == ember::ColourMark::ClassTag()) {
            auto it = std::lower_bound(marksListed_.begin(), marksListed_.end(), MarkEntry{c.OrderKey(), nullptr});
            if (it != marksListed_.end() && it->mark == &c) it->known = false;
        }
    });
}

uint32_t SceneGather::SlotOf(const ember::Component& c) const {
    if (!c.IsAlive()) return kNone;
    const uint64_t key = c.OrderKey();
    auto it = std::lower_bound(meshes_.begin(), meshes_.end(), Listed{key, nullptr, 0});
    return it != meshes_.end() && it->key == key && it->component == &c ? it->slot : kNone;
}

bool SceneGather::Refresh(MeshEntry& e) const {
    const ember::MeshRenderer& mr = *e.renderer;
    const ember::Transform& t = mr.GetTransform();
    bool changed = false;
    const uint64_t version = t.WorldVersion();
    if (!e.known || e.version != version || e.mesh != mr.mesh || e.size != mr.size || e.center != mr.center) {
        e.known = true;
        e.modelKnown = false;
        e.pivotKnown = false;
        e.version = version;
        e.mesh = mr.mesh;
        e.size = mr.size;
        e.center = mr.center;
        e.reach = Reach(t, mr);
        changed = true;
    }
    if (!e.pivotKnown) {
        e.pivot = nullptr;
        Animated(t, &e.pivot);
        e.pivotKnown = true;
        changed = true;
    }
    return changed;
}

void SceneGather::Place(uint32_t slot) {
    MeshEntry& e = entries_[slot];
    Refresh(e);
    const ember::Transform& t = e.renderer->GetTransform();
    // A plane may be the widest ground, which colours the far ground wherever it
    // stands, a flame keeps its lean from frame to frame, and what an animator moves
    // may be anywhere: they are read every frame.
    bool always = e.mesh == ember::MeshKind::Plane || e.mesh == ember::MeshKind::Flame || e.pivot != nullptr;
    Vec3 centre = t.Position();
    float radius = e.reach;
    if (!always && t.TurnsWithTime()) {
        // Under one spin it circles the spinning object, whose own place is fixed, at
        // the distance it stands from it now; under more it may be anywhere.
        const ember::Transform* spinner = nullptr;
        int spins = 0;
        for (const ember::Transform* p = &t; p; p = p->Parent())
            if (p->Spin() != 0) spinner = p, ++spins;
        if (spins == 1) {
            const Vec3 at = spinner->Position();
            radius += 1.001f * (centre - at).Length() + 0.01f;
            centre = at;
        } else {
            always = true;
        }
    }
    if (!always && !(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z) && std::isfinite(radius)))
        always = true;
    if (always) {
        grid_.Take(slot);
        if (e.always == kNone) {
            e.always = static_cast<uint32_t>(always_.size());
            always_.push_back(slot);
        }
        return;
    }
    LeaveAlways(slot);
    grid_.Put(slot, centre, radius);
}

void SceneGather::LeaveAlways(uint32_t slot) {
    MeshEntry& e = entries_[slot];
    if (e.always == kNone) return;
    const uint32_t moved = always_.back();
    always_[e.always] = moved;
    entries_[moved].always = e.always;
    always_.pop_back();
    e.always = kNone;
}

// An animator on the object or above it moves what is drawn, never the object: the
// nearest such object is the pivot.
bool SceneGather::Animated(const ember::Transform& t, const ember::Transform** pivot) const {
    if (animated_.empty()) return false;
    for (const ember::Transform* p = &t; p; p = p->Parent()) {
        const uint32_t order = ObjectOrder(*p);
        auto it = std::lower_bound(animated_.begin(), animated_.end(), std::pair<uint32_t, const ember::GameObject*>{order, nullptr});
        if (it != animated_.end() && it->first == order && it->second == &p->Object()) {
            *pivot = p;
            return true;
        }
    }
    return false;
}

void SceneGather::WorkOutModel(const ember::MeshRenderer& mr, const ember::Transform* pivot, MeshEntry& e) const {
    Mat4 world = WorldMatrix(mr.GetTransform());
    if (pivot) {
        const AnimatorPose pose = PoseOf(*pivot->Object().GetComponent<ember::Animator>());
        if (pose.offset != Vec3{} || pose.scale != Vec3::One()) {
            const Vec3 at = pivot->Position();
            const Mat4 around = Mat4::FromTrs(at + pose.offset, ember::Quat::Identity(), pose.scale) *
                                Mat4::FromTrs(-at, ember::Quat::Identity(), Vec3::One());
            world = around * world;
        }
    }
    const KindLook look = LookOf(mr.mesh);
    uint32_t part = look.firstPart;
    if (look.variants > 1 || look.turns > 1 || look.jitter) {
        // The renderer's seed picks the variant, the turn (in even steps, so a rock's
        // footprint stays in its box) and a size a little under the designed one: parts
        // of one object share the seed, so a crust stays on its rock and a crown on its
        // trunk.
        const uint32_t seed = mr.ShapeSeed();
        part += seed % look.variants;
        const uint32_t turn = ((seed >> 8) % look.turns) * (8u / look.turns);
        const float scale = look.jitter ? 0.88f + 0.12f * ember::HashUnit(ember::Hash32(seed, 1)) : 1.0f;
        world = world * Mat4::FromTrs({}, kEighthTurns[turn], {scale, scale, scale});
    }
    e.model = world * Mat4::FromTrs(mr.center, ember::Quat::Identity(), mr.size);
    e.centre = {e.model.At(0, 3), e.model.At(1, 3), e.model.At(2, 3)};
    e.radius = 0.87f * LargestAxis(e.model);
    e.elongation = Elongation(e.model, look.shape);
    e.area = AxisLength(e.model, 0) * AxisLength(e.model, 2);
    e.part = part;
}

bool SceneGather::OutOfView(Vec3 p, float reach) const {
    for (const auto& plane : planes_)
        if (plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3] < -reach) return true;
    return false;
}

void SceneGather::AddMesh(uint32_t slot, Vec3 camPos, Vec3 camForward, SceneDraw& out) {
    MeshEntry& e = entries_[slot];
    const ember::MeshRenderer& mr = *e.renderer;
    const ember::Transform& t = mr.GetTransform();
    // Its pose or shape changed unseen (a size set while it was out of view): placed
    // again, for the frames after this one.
    if (Refresh(e)) Place(slot);
    const ember::Transform* pivot = e.pivot;
    const bool animated = pivot != nullptr;
    const bool always = mr.mesh == ember::MeshKind::Plane || mr.mesh == ember::MeshKind::Flame;
    if (!always && !animated && OutOfView(t.Position(), e.reach)) return;
    if (!e.modelKnown || animated || t.TurnsWithTime()) {
        WorkOutModel(mr, pivot, e);
        e.modelKnown = !animated && !t.TurnsWithTime();
    }
    const Mat4& model = e.model;
    const Vec3 centre = e.centre;
    const float radius = e.radius;
    const float depth = ember::Dot(centre - camPos, camForward);
    if (depth < -radius) return; // wholly behind the camera

    const ember::Material& mat = mr.MaterialAt(0);
    MeshInstance inst;
    std::memcpy(inst.model, model.Data(), sizeof inst.model);
    inst.color[0] = mat.color.r, inst.color[1] = mat.color.g, inst.color[2] = mat.color.b, inst.color[3] = mat.color.a;
    const float em = mat.emissionStrength;
    inst.emission[0] = mat.emission.r * em, inst.emission[1] = mat.emission.g * em, inst.emission[2] = mat.emission.b * em;
    inst.emission[3] = mat.unlit ? 1.0f : 0.0f;
    inst.part = static_cast<float>(e.part);
    const bool flame = mr.mesh == ember::MeshKind::Flame;
    const MeshShape shape = LookOf(mr.mesh).shape;
    if (flame) AddFlame(model, mr.size.y, mat, out);
    else {
        items_.push_back({depth, static_cast<uint32_t>(staged_.size()), shape, mat.IsTransparent()});
        staged_.push_back(inst);
    }

    if (shape == MeshShape::Plane && !mat.IsTransparent()) {
        // The level's widest ground plane: the far ground carries on in its colour, at its
        // height, out to the horizon.
        if (e.area > largestGround_) {
            largestGround_ = e.area;
            out.sky.ground = {mat.color.r, mat.color.g, mat.color.b, 1.0f};
            out.farGroundHeight = centre.y;
        }
    }
    if (mat.IsEmissive() && e.elongation <= kMostElongatedGlow) {
        // A halo a few times the object's size, as bright as the emission is strong;
        // it follows the transform's scale, so a growing flame glows wider.
        const float reach = mr.castGlow ? 2.5f : 2.0f;
        const float strength = std::min(0.8f, (mr.castGlow ? 0.45f : 0.3f) * std::max(em, 0.5f));
        const float m = std::max({mat.emission.r, mat.emission.g, mat.emission.b, 1e-3f});
        out.glows.push_back({centre.x, centre.y, centre.z, 2.0f * radius * reach / 1.73f, mat.emission.r / m,
                             mat.emission.g / m, mat.emission.b / m, strength * mat.color.a});
    }
}

void SceneGather::AddFlame(const Mat4& model, float designedHeight, const ember::Material& mat, SceneDraw& out) {
    // The unit box's bottom centre is the foot; the card is a little larger than the box
    // because fire does not fill its card to the edges.
    const Vec3 foot{model.At(0, 1) * -0.5f + model.At(0, 3), model.At(1, 1) * -0.5f + model.At(1, 3),
                    model.At(2, 1) * -0.5f + model.At(2, 3)};
    const float width = 2.0f * std::max(AxisLength(model, 0), AxisLength(model, 2));
    const float height = 1.6f * AxisLength(model, 1);
    // Lean against the sideways motion (a lane hop), eased so it swings and settles.
    // Each flame of the frame keeps its own track, in scene order.
    float lean = 0;
    if (flameCount_ < tracks_.size()) {
        FlameTrack& track = tracks_[flameCount_];
        const float dt = frameDt_;
        if (track.known && dt > 0 && dt < 0.25f) {
            const float sideways = ember::Dot(foot - track.foot, out.cameraRight) / dt;
            const float target = std::clamp(-0.05f * sideways, -0.45f, 0.45f);
            track.lean += (target - track.lean) * std::min(1.0f, 10.0f * dt);
        } else if (!track.known) track.lean = 0;
        track.foot = foot;
        track.known = true;
        lean = track.lean;
    }
    // Drawn smaller than designed, the fire is low and gutters: from kGutterFrom of its
    // designed height down to kDyingAt, where it is all but out (the fire's keeper draws
    // an empty fire at half size and a full one at 1.4).
    const float drawnScale = AxisLength(model, 1) / std::max(designedHeight, 1e-4f);
    const float gutter = ember::Clamp01((kGutterFrom - drawnScale) / (kGutterFrom - kDyingAt));
    FlameCard card{foot.x, foot.y, foot.z, width, height, lean, mat.emissionStrength,
                   static_cast<float>(flameCount_) * 17.3f, mat.color.r, mat.color.g, mat.color.b, mat.color.a};
    card.gutter = gutter;
    out.flames.push_back(card);
    ++flameCount_;
}

void SceneGather::AddMark(MarkEntry& m, SceneDraw& out) {
    const ember::ColourMark& mark = *m.mark;
    // Its sign is worked out again when its pose moved (the scene tells), it turns with
    // a spin, or its fields were set.
    if (!m.known || m.turns || mark.offset != m.offset || mark.size != m.size || mark.player != m.player ||
        static_cast<int>(SpriteShape::Ring) + static_cast<int>(mark.shape) != m.shape) {
        const ember::Transform& t = mark.GetTransform();
        const Vec3 p = t.Position() + mark.offset;
        const int shape = static_cast<int>(SpriteShape::Ring) + static_cast<int>(mark.shape);
        // Near white, so the sign reads on every ground whatever its hue; the shader rims it dark.
        m.sprite = {p.x, p.y, p.z, mark.size, 1.0f, 0.97f, 0.9f, 0.95f, static_cast<float>(shape)};
        m.offset = mark.offset;
        m.size = mark.size;
        m.shape = shape;
        m.player = mark.player;
        m.turns = t.TurnsWithTime();
        m.known = true;
    }
    out.marks.push_back(m.sprite);
    if (m.player && out.playerMark < 0) out.playerMark = m.shape;
}

void SceneGather::AddParticles(const ember::ParticleEffect& fx, SceneDraw& out) {
    for (const ember::Particle& p : fx.Particles()) {
        const ember::Color c = fx.ColorOf(p);
        if (c.a <= 0) continue;
        const float life = p.lifetime > 0 ? ember::Clamp01(p.age / p.lifetime) : 1.0f;
        const float size = p.size * (1.0f - 0.5f * life);
        out.particles.push_back({p.position.x, p.position.y, p.position.z, size, c.r, c.g, c.b, c.a});
    }
}

} // namespace emberlane::render
