// One physics step with 100, 1,000 and 10,000 static boxes along a three-lane track
// and 4 moving spheres running down it, so contacts begin and end every few steps.
// The broad phase should keep the cost near-constant as the track grows.
#include "engine/Engine.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Haptics.hpp"
#include "engine/platform/Input.hpp"
#include "engine/platform/Log.hpp"
#include "engine/platform/MemorySettingsStore.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kLaneWidth = 1.5f;
constexpr float kSpacing = 2.0f; // between rows of track objects
constexpr float kStepLength = 0.05f; // a frame's run at about 3 units/s

struct Track {
    ember::MemorySettingsStore settings;
    ember::MemoryLog log;
    ember::RecordingAnalytics analytics;
    ember::RecordingHaptics haptics;
    ember::ManualInput input;
    ember::Engine engine{ember::EngineServices{settings, log, analytics, haptics, input}, 1};
    std::vector<ember::Transform*> runners;
    float length = 0;
    long contacts = 0;

    explicit Track(int statics) {
        ember::Scene& scene = engine.ActiveScene();
        const int rows = (statics + 2) / 3;
        length = static_cast<float>(rows) * kSpacing;
        for (int i = 0; i < statics; ++i) {
            ember::GameObject& o = scene.CreateObject("Item" + std::to_string(i));
            const float lane = static_cast<float>(i % 3 - 1);
            o.GetTransform().SetPosition({lane * kLaneWidth, 0.5f, static_cast<float>(i / 3) * kSpacing});
            o.AddComponent<ember::BoxCollider>().size = {0.8f, 0.8f, 0.8f};
        }
        for (int i = 0; i < 4; ++i) {
            ember::GameObject& o = scene.CreateObject("Runner" + std::to_string(i));
            auto& c = o.AddComponent<ember::SphereCollider>();
            c.moving = true;
            c.isTrigger = false; // the flame is a plain volume; the track items are triggers
            o.TriggerEnter().Subscribe([this](ember::Collider&) { ++contacts; }).AddTo(c);
            o.TriggerExit().Subscribe([this](ember::Collider&) { ++contacts; }).AddTo(c);
            runners.push_back(&o.GetTransform());
        }
        Place(0);
        engine.GetPhysics().Step(); // takes the static colliders into the grid
    }

    void Place(long step) {
        for (std::size_t i = 0; i < runners.size(); ++i) {
            const float lane = static_cast<float>(static_cast<int>(i % 3) - 1);
            const float run = static_cast<float>(step % 1000000) * kStepLength + static_cast<float>(i) * 3.3f;
            const float z = std::fmod(run, length);
            runners[i]->SetPosition({lane * kLaneWidth, 0.5f, z});
        }
    }
};

void BM_TriggerStep(benchmark::State& state) {
    Track track(static_cast<int>(state.range(0)));
    long step = 0;
    for (auto _ : state) {
        track.Place(++step);
        track.engine.GetPhysics().Step();
    }
    state.counters["contacts/step"] =
        benchmark::Counter(static_cast<double>(track.contacts) / static_cast<double>(step));
    state.counters["pairs"] = static_cast<double>(track.engine.GetPhysics().PairCount());
}

} // namespace

BENCHMARK(BM_TriggerStep)->Arg(100)->Arg(1000)->Arg(10000);
