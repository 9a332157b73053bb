#pragma once
// Runs the simulation in fixed steps inside a display that ticks at whatever rate it
// has: real frame time accumulates, and each display frame takes as many whole steps
// as fit. A long gap (the page was hidden, the window dragged) is clamped, so the
// game resumes where it was instead of racing through the missed time.
namespace emberlane::render {

class FramePacer {
public:
    // step: the fixed simulation step; maxFrameTime: the longest gap counted in full;
    // maxSteps: a cap per display frame, so a slow device never spirals.
    FramePacer(float step, float maxFrameTime = 0.25f, int maxSteps = 8)
        : step_(step), maxFrameTime_(maxFrameTime), maxSteps_(maxSteps) {}

    // Real seconds since the previous display frame; returns the steps to run now.
    int Advance(double realSeconds);
    // Forget any partial step, as after a pause.
    void Reset() { accumulator_ = 0; }

    float Step() const { return step_; }
    // How far into the next step the display is, 0..1 (for smoothing, if wanted).
    float Alpha() const { return static_cast<float>(accumulator_ / static_cast<double>(step_)); }

private:
    float step_;
    float maxFrameTime_;
    int maxSteps_;
    double accumulator_ = 0;
};

} // namespace emberlane::render
