#pragma once
// What `emberlane sim --stats` reports at the end of a run: the frames run, the heap
// allocations made in running frames (those after the first second of game time of
// the scene they belong to: a scene's first second may still grow its pools), and the
// 50th, 95th and 99th percentiles of a frame's CPU time. Allocations come from the
// program's own counter (HeapCount.hpp); a program without it reports them as null.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emberlane {

class RunStats {
public:
    static constexpr double kSettlingSeconds = 1.0;

    // Room for this many frames, so recording one never allocates; the scenes put in
    // place before the first frame (the first scene's second starts at game time 0).
    RunStats(std::size_t expectedFrames, uint64_t sceneLoads);

    // Around one frame: its number and game time as the trace gives them, and how many
    // scenes had been put in place when it ended.
    void BeginFrame();
    void EndFrame(uint64_t frame, double gameTime, uint64_t sceneLoads);

    // The record's fields, a JSON object body without braces.
    std::string Fields() const;

private:
    std::vector<double> cpuMs_;
    std::optional<std::size_t> allocationsBefore_;
    std::size_t allocations_ = 0;
    std::size_t allocatingFrames_ = 0;
    std::optional<uint64_t> firstAllocatingFrame_;
    uint64_t frames_ = 0;
    uint64_t sceneLoads_ = 0;
    double sceneStart_ = 0;
    double cpuStart_ = 0;
    bool counted_ = true;
};

} // namespace emberlane
