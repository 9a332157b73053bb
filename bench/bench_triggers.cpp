// One trigger step with 100, 1,000 and 10,000 static boxes along a three-lane track and
// 1 or 4 moving spheres running down it, so contacts begin and end every few steps:
// our physics step against Bullet's btDbvtBroadphase doing the same work in the same
// binary (the same movers' shapes, the same exact tests on its candidate pairs, the
// same sorted enter and exit lists reported to the same objects). Before timing, the
// Bullet run is checked to find the very contacts ours finds.
#include "engine/Engine.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Shapes.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Haptics.hpp"
#include "engine/platform/Input.hpp"
#include "engine/platform/Log.hpp"
#include "engine/platform/MemorySettingsStore.hpp"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kLaneWidth = 1.5f;
constexpr float kSpacing = 2.0f;     // between rows of track objects
constexpr float kStepLength = 0.05f; // a frame's run at about 3 units/s

struct Track {
    ember::MemorySettingsStore settings;
    ember::MemoryLog log;
    ember::RecordingAnalytics analytics;
    ember::RecordingHaptics haptics;
    ember::ManualInput input;
    ember::Engine engine{ember::EngineServices{settings, log, analytics, haptics, input}, 1};
    std::vector<ember::Collider*> statics;
    std::vector<ember::Collider*> movers;
    float length = 0;
    long contacts = 0;

    Track(int staticCount, int moverCount) {
        ember::Scene& scene = engine.ActiveScene();
        const int rows = (staticCount + 2) / 3;
        length = static_cast<float>(rows) * kSpacing;
        for (int i = 0; i < staticCount; ++i) {
            ember::GameObject& o = scene.CreateObject("Item" + std::to_string(i));
            const float lane = static_cast<float>(i % 3 - 1);
            o.GetTransform().SetPosition({lane * kLaneWidth, 0.5f, static_cast<float>(i / 3) * kSpacing});
            auto& c = o.AddComponent<ember::BoxCollider>();
            c.size = {0.8f, 0.8f, 0.8f};
            Listen(o, c);
            statics.push_back(&c);
        }
        for (int i = 0; i < moverCount; ++i) {
            ember::GameObject& o = scene.CreateObject("Runner" + std::to_string(i));
            auto& c = o.AddComponent<ember::SphereCollider>();
            c.moving = true;
            c.isTrigger = false; // the flame is a plain volume; the track items are triggers
            Listen(o, c);
            movers.push_back(&c);
        }
        Place(0);
    }

    void Listen(ember::GameObject& o, ember::Collider& c) {
        o.TriggerEnter().Subscribe([this](ember::Collider&) { ++contacts; }).AddTo(c);
        o.TriggerExit().Subscribe([this](ember::Collider&) { ++contacts; }).AddTo(c);
    }

    void Place(long step) {
        for (std::size_t i = 0; i < movers.size(); ++i) {
            const float lane = static_cast<float>(static_cast<int>(i % 3) - 1);
            const float run = static_cast<float>(step % 1000000) * kStepLength + static_cast<float>(i) * 3.3f;
            const float z = std::fmod(run, length);
            movers[i]->GetTransform().SetPosition({lane * kLaneWidth, 0.5f, z});
        }
    }
};

// The same trigger step with Bullet's dynamic AABB tree as the broad phase.
class BulletTriggers {
public:
    explicit BulletTriggers(Track& track) : track_(track), dispatcher_(&config_) {
        for (ember::Collider* c : track.statics) Add(*c, false);
        for (ember::Collider* c : track.movers) Add(*c, true);
        // New proxies start in the tree of moving ones; a few updates settle the ones
        // that do not move into the static tree, as in any running world. Inserted one
        // by one in track order, the trees come out deep and lopsided; Bullet's users
        // rebuild them once the world is in place, and so does this peer.
        for (int i = 0; i < 4; ++i) broadphase_.calculateOverlappingPairs(&dispatcher_);
        broadphase_.optimize();
    }
    ~BulletTriggers() {
        for (Entry& e : entries_) broadphase_.destroyProxy(e.proxy, &dispatcher_);
    }

    // Pairs that began and ended overlapping, as (lower, higher) entry indexes.
    struct Pair {
        uint32_t a, b;
        auto operator<=>(const Pair&) const = default;
    };
    const std::vector<Pair>& Entered() const { return entered_; }
    const std::vector<Pair>& Exited() const { return exited_; }

    void Step() {
        for (uint32_t i : moving_) {
            Entry& e = entries_[i];
            e.shape = ember::physics::ComputeShape(*e.collider, e.kind);
            broadphase_.setAabb(e.proxy, ToBt(e.shape.bounds.min), ToBt(e.shape.bounds.max), &dispatcher_);
        }
        broadphase_.calculateOverlappingPairs(&dispatcher_);
        next_.clear();
        btBroadphasePairArray& pairs = broadphase_.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            const auto a = static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(pairs[i].m_pProxy0->m_clientObject));
            const auto b = static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(pairs[i].m_pProxy1->m_clientObject));
            const Entry& ea = entries_[a];
            const Entry& eb = entries_[b];
            if (!ea.collider->isTrigger && !eb.collider->isTrigger) continue;
            if (&ea.collider->Object() == &eb.collider->Object()) continue;
            if (!ember::physics::BoundsOverlap(ea.shape.bounds, eb.shape.bounds)) continue;
            if (!ember::physics::Overlaps(ea.shape, eb.shape)) continue;
            next_.push_back(a < b ? Pair{a, b} : Pair{b, a});
        }
        std::sort(next_.begin(), next_.end());
        entered_.clear();
        exited_.clear();
        std::set_difference(current_.begin(), current_.end(), next_.begin(), next_.end(), std::back_inserter(exited_));
        std::set_difference(next_.begin(), next_.end(), current_.begin(), current_.end(), std::back_inserter(entered_));
        current_.swap(next_);
        Report(exited_, [](ember::GameObject& o) -> ember::Signal<ember::Collider&>& { return o.TriggerExitSignal(); });
        Report(entered_, [](ember::GameObject& o) -> ember::Signal<ember::Collider&>& { return o.TriggerEnterSignal(); });
    }

private:
    struct Entry {
        ember::Collider* collider;
        ember::physics::ShapeKind kind;
        ember::physics::WorldShape shape;
        btBroadphaseProxy* proxy;
    };
    static btVector3 ToBt(ember::Vec3 v) { return {v.x, v.y, v.z}; }

    void Add(ember::Collider& c, bool moving) {
        Entry e{&c, ember::physics::ShapeKind::Sphere, {}, nullptr};
        ember::physics::KindOf(c, e.kind);
        e.shape = ember::physics::ComputeShape(c, e.kind);
        const auto index = static_cast<uint32_t>(entries_.size());
        const int group = moving ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter;
        const int mask = moving ? btBroadphaseProxy::AllFilter : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
        e.proxy = broadphase_.createProxy(ToBt(e.shape.bounds.min), ToBt(e.shape.bounds.max), SPHERE_SHAPE_PROXYTYPE,
                                          reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)), group, mask,
                                          &dispatcher_);
        entries_.push_back(e);
        if (moving) moving_.push_back(index);
    }

    template <class Pick>
    void Report(const std::vector<Pair>& list, Pick signalOf) {
        for (const Pair& p : list) {
            ember::Collider& ca = *entries_[p.a].collider;
            ember::Collider& cb = *entries_[p.b].collider;
            signalOf(ca.Object()).Emit(cb);
            signalOf(cb.Object()).Emit(ca);
        }
    }

    Track& track_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    std::vector<Entry> entries_; // statics first, then movers, in registration order
    std::vector<uint32_t> moving_;
    std::vector<Pair> current_, next_, entered_, exited_;
};

// Both broad phases over 3,000 steps must report the same contacts in the same order.
// Entry indexes follow registration order, as our ids do, so the lists compare directly.
bool SameContacts(int statics, int movers, std::string& why) {
    Track ours(statics, movers);
    Track theirs(statics, movers);
    BulletTriggers bullet(theirs);
    std::vector<std::string> a, b;
    auto record = [](std::vector<std::string>& out, ember::GameObject& o) {
        o.TriggerEnter().Subscribe([&out, &o](ember::Collider& c) { out.push_back("+" + o.Name() + "<" + std::string(c.Name())); }).AddTo(o.GetTransform());
        o.TriggerExit().Subscribe([&out, &o](ember::Collider& c) { out.push_back("-" + o.Name() + "<" + std::string(c.Name())); }).AddTo(o.GetTransform());
    };
    for (auto& o : ours.engine.ActiveScene().Objects()) record(a, *o);
    for (auto& o : theirs.engine.ActiveScene().Objects()) record(b, *o);
    for (long step = 0; step <= 3000; ++step) {
        ours.Place(step);
        theirs.Place(step);
        ours.engine.GetPhysics().Step();
        bullet.Step();
        if (a != b) {
            why = "the contacts differ at step " + std::to_string(step);
            return false;
        }
    }
    if (a.empty()) {
        why = "no contacts at all";
        return false;
    }
    return true;
}

void BM_TriggerStep(benchmark::State& state) {
    Track track(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    track.engine.GetPhysics().Step(); // takes the static colliders into the broad phase
    long step = 0;
    for (auto _ : state) {
        track.Place(++step);
        track.engine.GetPhysics().Step();
    }
    state.counters["contacts/step"] = benchmark::Counter(static_cast<double>(track.contacts) / static_cast<double>(step));
}

void BM_BulletDbvtTriggerStep(benchmark::State& state) {
    const int statics = static_cast<int>(state.range(0));
    const int movers = static_cast<int>(state.range(1));
    std::string why;
    if (!SameContacts(statics, movers, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    Track track(statics, movers);
    BulletTriggers bullet(track);
    long step = 0;
    for (auto _ : state) {
        track.Place(++step);
        bullet.Step();
    }
    state.counters["contacts/step"] = benchmark::Counter(static_cast<double>(track.contacts) / static_cast<double>(step));
}

} // namespace

BENCHMARK(BM_TriggerStep)->ArgsProduct({{100, 1000, 10000}, {1, 4}});
BENCHMARK(BM_BulletDbvtTriggerStep)->ArgsProduct({{100, 1000, 10000}, {1, 4}});
