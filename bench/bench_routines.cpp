// Routines against a hand-written virtual state machine, in the same binary: one frame
// of 1,024 routines that each wait a frame, and a routine's whole life (start, three
// steps, end). Allocations per iteration are counted in the program's counted build
// (BenchAllocations.hpp) and reported as counters; nothing here is pass/fail.
#include "engine/routines/RoutineScheduler.hpp"
#include "BenchAllocations.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kWaiting = 1024;
// The routines and the tasks both add one here per piece of work, which gives their bodies a
// result that must be kept.
int gSink = 0;

// --- ours ---------------------------------------------------------------------------

void Advance(ember::RoutineScheduler& scheduler, uint64_t& frame) {
    // The number rises before the step, so the first step is frame 1 at 0.02 s and the fiftieth is
    // frame 50 at 1 s.
    ++frame;
    scheduler.Step(frame, static_cast<double>(frame) * 0.02);
}

ember::Routine WaitForever() {
    for (;;) {
        ++gSink;
        co_await ember::NextFrame{};
    }
}

// Three waits cut the body into four parts, so a whole life adds 4 to gSink, as ThreeStepsTask
// does.
ember::Routine ThreeSteps() {
    ++gSink;
    co_await ember::NextFrame{};
    ++gSink;
    co_await ember::NextFrame{};
    ++gSink;
    co_await ember::NextFrame{};
    ++gSink;
}

void BM_RoutinesWaitingAFrame(benchmark::State& state) {
    ember::RoutineScheduler scheduler;
    std::vector<ember::Subscription> subs;
    subs.reserve(kWaiting);
    for (int i = 0; i < kWaiting; ++i) subs.push_back(scheduler.Start(WaitForever()));
    uint64_t frame = 0;
    // Ten untimed frames pass before the counter is read, so what starting the routines allocates
    // is not reported.
    for (int i = 0; i < 10; ++i) Advance(scheduler, frame);
    const std::size_t before = bench::AllocationsSoFar();
    for (auto _ : state) Advance(scheduler, frame);
    bench::ReportAllocations(state, "allocs_per_iter", before);
    benchmark::DoNotOptimize(gSink);
}

void BM_RoutineStartThreeStepsEnd(benchmark::State& state) {
    ember::RoutineScheduler scheduler;
    uint64_t frame = 0;
    for (int i = 0; i < 10; ++i) { // warm the frame pool
        (void)scheduler.Start(ThreeSteps());
        for (int s = 0; s < 3; ++s) Advance(scheduler, frame);
    }
    const std::size_t before = bench::AllocationsSoFar();
    for (auto _ : state) {
        (void)scheduler.Start(ThreeSteps());
        for (int s = 0; s < 3; ++s) Advance(scheduler, frame);
    }
    bench::ReportAllocations(state, "allocs_per_iter", before);
    benchmark::DoNotOptimize(gSink);
}

// --- the peer: a hand-written virtual state machine ----------------------------------

struct Task {
    virtual ~Task() = default;
    // One step; false once the task is over.
    virtual bool Step(uint64_t frame) = 0;
    uint64_t waitFrame = 0;
};

struct WaitForeverTask final : Task {
    bool Step(uint64_t frame) override {
        // A task started at frame 0 has waitFrame 0, so it does nothing until frame 1; after that
        // it works once per frame number.
        if (frame <= waitFrame) return true;
        ++gSink;
        waitFrame = frame;
        return true;
    }
};

struct ThreeStepsTask final : Task {
    int stage = 0;
    bool Step(uint64_t frame) override {
        // The stage test lets the first step run in the very frame the task starts. Started at
        // frame 0, it works at frames 0, 1, 2 and 3; the last of these raises stage to 4 and
        // returns false, which ends it.
        if (stage > 0 && frame <= waitFrame) return true;
        ++gSink;
        waitFrame = frame;
        return ++stage <= 3;
    }
};

struct TaskRunner {
    std::vector<std::unique_ptr<Task>> tasks;
    uint64_t frame = 0;
    // Steps the task at once, with the last frame the runner stepped; a task that is already over
    // is never stored and is destroyed here.
    void Start(std::unique_ptr<Task> t) {
        if (t->Step(frame)) tasks.push_back(std::move(t));
    }
    void Step(uint64_t f) {
        frame = f;
        std::size_t keep = 0;
        // Closes gaps in place and keeps the order. With A, B, C and B over, A stays, C moves into
        // slot 1 and so destroys B, keep ends at 2 and the resize drops the emptied slot 2.
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            if (tasks[i]->Step(f)) {
                if (keep != i) tasks[keep] = std::move(tasks[i]);
                ++keep;
            }
        }
        tasks.resize(keep);
    }
};

void BM_StateMachineWaitingAFrame(benchmark::State& state) {
    TaskRunner runner;
    runner.tasks.reserve(kWaiting);
    for (int i = 0; i < kWaiting; ++i) runner.Start(std::make_unique<WaitForeverTask>());
    uint64_t frame = 0;
    for (int i = 0; i < 10; ++i) runner.Step(++frame);
    const std::size_t before = bench::AllocationsSoFar();
    for (auto _ : state) runner.Step(++frame);
    bench::ReportAllocations(state, "allocs_per_iter", before);
    benchmark::DoNotOptimize(gSink);
}

void BM_StateMachineStartThreeStepsEnd(benchmark::State& state) {
    TaskRunner runner;
    // Each task ends within its own iteration, so the list holds one at most and never outgrows
    // this; the loop's only allocation is the task itself.
    runner.tasks.reserve(16);
    uint64_t frame = 0;
    const std::size_t before = bench::AllocationsSoFar();
    for (auto _ : state) {
        runner.Start(std::make_unique<ThreeStepsTask>());
        for (int s = 0; s < 3; ++s) runner.Step(++frame);
    }
    bench::ReportAllocations(state, "allocs_per_iter", before);
    benchmark::DoNotOptimize(gSink);
}

} // namespace

// Each routine benchmark is followed by its hand-written peer, so the pairs stand together in the
// results.
BENCHMARK(BM_RoutinesWaitingAFrame);
BENCHMARK(BM_StateMachineWaitingAFrame);
BENCHMARK(BM_RoutineStartThreeStepsEnd);
BENCHMARK(BM_StateMachineStartThreeStepsEnd);
