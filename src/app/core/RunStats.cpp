/*
 * Measures a run one frame at a time and sums it up as JSON text. BeginFrame stores a heap count
 * and a CPU time that EndFrame subtracts from its own readings, so the two calls must alternate on
 * the same thread.
 */
#include "app/core/RunStats.hpp"

#include "app/core/HeapCount.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace emberlane {

namespace {

// Time this thread spent on a CPU, so waiting or being preempted adds nothing to a frame.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The nearest-rank percentile of sorted values.
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    // For 10 samples and p = 95, ceil(9.5) gives rank 10 and so index 9; the clamp keeps the rank
    // from 1 to the sample count.
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

} // namespace

RunStats::RunStats(std::size_t expectedFrames, uint64_t sceneLoads) : sceneLoads_(sceneLoads) {
    cpuMs_.reserve(expectedFrames);
}

void RunStats::BeginFrame() {
    allocationsBefore_ = HeapAllocationsSoFar();
    cpuStart_ = ThreadCpuMs();
}

void RunStats::EndFrame(uint64_t frame, double gameTime, uint64_t sceneLoads) {
    const double cpu = ThreadCpuMs() - cpuStart_;
    const std::optional<std::size_t> after = HeapAllocationsSoFar();
    ++frames_;
    // Frames past the reserved room still count in frames_ but leave no CPU sample, since growing
    // the vector would allocate during the run.
    if (cpuMs_.size() < cpuMs_.capacity()) cpuMs_.push_back(cpu);
    // A scene put in place at the end of a frame runs its first second from that frame's time.
    if (sceneLoads != sceneLoads_) {
        sceneLoads_ = sceneLoads;
        sceneStart_ = gameTime;
    }
    // One missing reading makes the whole run's allocation figures null.
    if (!after || !allocationsBefore_) {
        counted_ = false;
        return;
    }
    // This must follow the scene update above: the frame that brings a scene in then has
    // difference 0 and is left out.
    if (gameTime - sceneStart_ <= kSettlingSeconds) return;
    const std::size_t made = *after - *allocationsBefore_;
    if (made == 0) return;
    allocations_ += made;
    ++allocatingFrames_;
    if (!firstAllocatingFrame_) firstAllocatingFrame_ = frame;
}

std::string RunStats::Fields() const {
    std::vector<double> sorted = cpuMs_;
    std::sort(sorted.begin(), sorted.end());
    char buf[256];
    std::string out = "\"frames\":" + std::to_string(frames_);
    if (counted_) {
        out += ",\"allocations\":" + std::to_string(allocations_) +
               ",\"allocatingFrames\":" + std::to_string(allocatingFrames_) + ",\"firstAllocatingFrame\":" +
               (firstAllocatingFrame_ ? std::to_string(*firstAllocatingFrame_) : std::string("null"));
    } else {
        out += ",\"allocations\":null,\"allocatingFrames\":null,\"firstAllocatingFrame\":null";
    }
    std::snprintf(buf, sizeof buf, ",\"cpuMs\":{\"p50\":%.4f,\"p95\":%.4f,\"p99\":%.4f}", Percentile(sorted, 50),
                  Percentile(sorted, 95), Percentile(sorted, 99));
    out += buf;
    return out;
}

} // namespace emberlane
