#pragma once
// A run's input as the game read it, one entry per fixed step: the pointer (pressed,
// held, released, position), the keys that went down, and the screen size and safe
// area the frame was laid out with. Only frames that differ from the one before are
// written, each as a varint gap and a flag byte followed by what changed; a position
// is written as the change of its float's bits less the previous change, so the even
// steps of a swipe cost a byte each.
#include "app/replay/Replay.hpp"
#include "engine/platform/Input.hpp"

#include <cstdint>
#include <vector>

namespace emberlane {

struct ReplayFrame {
    ember::PointerState pointer;
    uint8_t keys = 0; // bit k: ember::Key k went down
    ember::ScreenSize screen;
    ember::SafeInsets insets;
};

// What a replay stream needs of the previous frame to code the next one.
struct ReplayCodingState {
    ReplayFrame last;
    int64_t dx = 0, dy = 0; // the last change of x's and y's bits
};

// Appends each frame to a buffer reserved up front: recording allocates nothing in a
// frame until the buffer is full (about half an hour of play), and stops at a bound.
class ReplayRecorder {
public:
    static constexpr std::size_t kReserved = 64 * 1024;
    static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;

    ReplayRecorder();
    // The screen and safe area before the first frame (the replay's start holds them).
    void Begin(ember::ScreenSize screen, ember::SafeInsets insets);
    void Record(const ReplayFrame& frame);

    uint32_t Frames() const { return frames_; }
    // True once the run outgrew kMaxBytes; the input stops at that frame.
    bool Full() const { return full_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    ReplayCodingState state_;
    uint32_t frames_ = 0;
    uint32_t gap_ = 0;
    bool full_ = false;
};

// Plays a replay's input: Advance gives each frame in turn.
class ReplayFramePlayer {
public:
    explicit ReplayFramePlayer(const Replay& replay);
    // The next frame's input; false once every frame has been given.
    bool Advance(ReplayFrame& frame);
    uint32_t FramesDone() const { return done_; }
    uint32_t Frames() const { return frames_; }

    // Walks a whole stream as Advance would; throws ReplayError when it is damaged.
    static void Check(const Replay& replay);

private:
    std::vector<uint8_t> bytes_;
    std::size_t at_ = 0;
    ReplayCodingState state_;
    uint32_t frames_ = 0, done_ = 0;
    uint64_t untilChange_ = 0; // frames left that repeat the last one
};

// The input source of a replayed run: the pointer and keys of the frame the host
// advanced to.
class ReplayInput final : public ember::InputSource {
public:
    void Set(const ReplayFrame& frame) { frame_ = frame; }
    void Sample(double) override {}
    const ember::PointerState& Pointer() const override { return frame_.pointer; }
    bool KeyDown(ember::Key key) const override { return (frame_.keys >> static_cast<unsigned>(key)) & 1u; }

private:
    ReplayFrame frame_;
};

} // namespace emberlane
