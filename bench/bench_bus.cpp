// The bus against its peers in the same binary: publishing one message to 1, 8 and 64
// subscribers of its class with the usual type filter (our bus, a plain loop over
// std::function doing the same test inline, Boost.Signals2), the same publish with 100
// subscribers of another class on the bus, and connect + disconnect (against the plain
// vector's push + erase and Boost's connect + disconnect), with allocations counted.
#include "engine/reactive/MessageBus.hpp"
#include "engine/scene/Component.hpp"
#include "game/core/Messages.hpp"
#include "BenchAllocations.hpp"

#include <benchmark/benchmark.h>
#include <boost/signals2.hpp>

#include <functional>
#include <vector>

using emberlane::FireMessage;
using emberlane::GameMessage;

namespace {

// Every handler adds to this running total, and each publish benchmark passes it to DoNotOptimize
// after its loop, so the handlers' work has a visible result the compiler must keep.
float gSink = 0;

// Each publish loop builds its message inside the timed iteration, so this construction weighs
// equally on the bus, the plain loop and Boost.
FireMessage Increase() { return FireMessage(nullptr, FireMessage::Type::INCREASE_FIRE, ember::Payload::Float(0.1f)); }

// Each subscriber gets a filter of its own, so the type test belongs to the subscriber, not to the
// publish. The message from Increase() passes it: with n = 8, one publish adds 0.1 to gSink eight
// times.
void SubscribeFiltered(ember::MessageBus& bus, std::vector<ember::Subscription>& subs, int n) {
    for (int i = 0; i < n; ++i)
        subs.push_back(bus.Receive<FireMessage>()
                           .Where([](const FireMessage& m) { return m.type == FireMessage::Type::INCREASE_FIRE; })
                           .Subscribe([](const FireMessage& m) { gSink += m.data.ToFloat(); }));
}

void BM_BusPublish(benchmark::State& state) {
    ember::MessageBus bus;
    std::vector<ember::Subscription> subs;
    SubscribeFiltered(bus, subs, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const FireMessage m = Increase();
        bus.Publish(m);
    }
    benchmark::DoNotOptimize(gSink);
}

// The same publish to 8 subscribers with 100 subscribers of another class on the bus.
void BM_BusPublishAmongOtherClasses(benchmark::State& state) {
    ember::MessageBus bus;
    std::vector<ember::Subscription> subs;
    // None of these handlers takes the FireMessage published below, so the gap between this result
    // and BM_BusPublish/8 is what unrelated subscribers cost.
    for (int i = 0; i < 100; ++i)
        subs.push_back(bus.Receive<GameMessage>().Subscribe([](const GameMessage& m) { gSink += m.data.ToFloat(); }));
    SubscribeFiltered(bus, subs, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const FireMessage m = Increase();
        bus.Publish(m);
    }
    benchmark::DoNotOptimize(gSink);
}

void BM_PlainFunctionLoop(benchmark::State& state) {
    std::vector<std::function<void(const FireMessage&)>> handlers;
    for (int i = 0; i < state.range(0); ++i)
        handlers.emplace_back([](const FireMessage& m) {
            // The test sits in the handler itself, so a subscriber costs one std::function call,
            // with no separate filter step.
            if (m.type == FireMessage::Type::INCREASE_FIRE) gSink += m.data.ToFloat();
        });
    for (auto _ : state) {
        const FireMessage m = Increase();
        for (auto& h : handlers) h(m);
    }
    benchmark::DoNotOptimize(gSink);
}

void BM_BoostSignals2(benchmark::State& state) {
    boost::signals2::signal<void(const FireMessage&)> signal;
    // The returned connection is ignored: a Boost connection that goes out of scope leaves its
    // slot connected.
    for (int i = 0; i < state.range(0); ++i)
        signal.connect([](const FireMessage& m) {
            if (m.type == FireMessage::Type::INCREASE_FIRE) gSink += m.data.ToFloat();
        });
    for (auto _ : state) {
        const FireMessage m = Increase();
        signal(m);
    }
    benchmark::DoNotOptimize(gSink);
}

// Reads the counter only after the untimed passes, so their growth stays out of the result: 2,000
// allocations over 1,000 timed iterations report as 2. The body must undo what it adds, or each
// pass would work on a longer list than the last.
template <class Body>
void CountAllocations(benchmark::State& state, Body&& body) {
    for (int i = 0; i < 1000; ++i) body(); // warm-up: pools and capacities reach their size
    const std::size_t before = bench::AllocationsSoFar();
    for (auto _ : state) body();
    bench::ReportAllocations(state, "allocs", before);
}

void BM_BusConnectDisconnect(benchmark::State& state) {
    ember::MessageBus bus;
    std::vector<ember::Subscription> subs;
    SubscribeFiltered(bus, subs, 8);
    CountAllocations(state, [&] {
        // A ninth subscriber joins the standing eight and leaves in the same pass, so every
        // iteration starts from eight. Nothing is published, so the handler's own cost stays out.
        const ember::Subscription s =
            bus.Receive<FireMessage>().Subscribe([](const FireMessage& m) { gSink += m.data.ToFloat(); });
        s.Dispose();
    });
}

void BM_PlainVectorPushErase(benchmark::State& state) {
    std::vector<std::function<void(const FireMessage&)>> handlers(8, [](const FireMessage& m) { gSink += m.data.ToFloat(); });
    CountAllocations(state, [&] {
        handlers.emplace_back([](const FireMessage& m) { gSink += m.data.ToFloat(); });
        // Erasing the last element shifts no other, and the vector keeps its capacity, so the next
        // push finds room without growing.
        handlers.erase(handlers.end() - 1);
        benchmark::DoNotOptimize(handlers.data());
    });
}

void BM_BoostConnectDisconnect(benchmark::State& state) {
    boost::signals2::signal<void(const FireMessage&)> signal;
    for (int i = 0; i < 8; ++i) signal.connect([](const FireMessage& m) { gSink += m.data.ToFloat(); });
    CountAllocations(state, [&] {
        boost::signals2::connection c = signal.connect([](const FireMessage& m) { gSink += m.data.ToFloat(); });
        c.disconnect();
    });
}

} // namespace

// The bus, the plain loop and Boost take the same three counts, so their results compare row by
// row.
BENCHMARK(BM_BusPublish)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_BusPublishAmongOtherClasses)->Arg(8);
BENCHMARK(BM_PlainFunctionLoop)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_BoostSignals2)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_BusConnectDisconnect);
BENCHMARK(BM_PlainVectorPushErase);
BENCHMARK(BM_BoostConnectDisconnect);
