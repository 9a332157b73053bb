// Publishing one message to 1, 10 and 100 subscribers on our bus, against a plain loop
// over std::function and against Boost.Signals2, in the same binary.
#include "engine/reactive/MessageBus.hpp"
#include "engine/scene/Component.hpp"
#include "game/core/Messages.hpp"

#include <benchmark/benchmark.h>
#include <boost/signals2.hpp>

#include <functional>
#include <vector>

using emberlane::FireMessage;

namespace {

float gSink = 0;

void BM_BusPublish(benchmark::State& state) {
    ember::MessageBus bus;
    std::vector<ember::Subscription> subs;
    for (int i = 0; i < state.range(0); ++i)
        subs.push_back(bus.Receive<FireMessage>()
                           .Where([](const FireMessage& m) { return m.type == FireMessage::Type::INCREASE_FIRE; })
                           .Subscribe([](const FireMessage& m) { gSink += m.data.ToFloat(); }));
    for (auto _ : state) {
        FireMessage m(nullptr, FireMessage::Type::INCREASE_FIRE, ember::Payload::Float(0.1f));
        bus.Publish(m);
    }
    benchmark::DoNotOptimize(gSink);
}

void BM_StdFunctionLoop(benchmark::State& state) {
    std::vector<std::function<void(const FireMessage&)>> handlers;
    for (int i = 0; i < state.range(0); ++i)
        handlers.emplace_back([](const FireMessage& m) {
            if (m.type == FireMessage::Type::INCREASE_FIRE) gSink += m.data.ToFloat();
        });
    for (auto _ : state) {
        FireMessage m(nullptr, FireMessage::Type::INCREASE_FIRE, ember::Payload::Float(0.1f));
        for (auto& h : handlers) h(m);
    }
    benchmark::DoNotOptimize(gSink);
}

void BM_BoostSignals2(benchmark::State& state) {
    boost::signals2::signal<void(const FireMessage&)> signal;
    for (int i = 0; i < state.range(0); ++i)
        signal.connect([](const FireMessage& m) {
            if (m.type == FireMessage::Type::INCREASE_FIRE) gSink += m.data.ToFloat();
        });
    for (auto _ : state) {
        FireMessage m(nullptr, FireMessage::Type::INCREASE_FIRE, ember::Payload::Float(0.1f));
        signal(m);
    }
    benchmark::DoNotOptimize(gSink);
}

} // namespace

BENCHMARK(BM_BusPublish)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_StdFunctionLoop)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_BoostSignals2)->Arg(1)->Arg(10)->Arg(100);
