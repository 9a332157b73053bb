/*
 * Codes a run's input as a stream of changes and plays it back. ReplayRecorder and
 * ReplayFramePlayer each carry a ReplayCodingState that must go through identical values, starting
 * from the same screen and insets, because every position is coded relative to it. Record counts
 * repeated frames in a gap and writes the gap in front of the next changed frame; Advance counts
 * it down again. Repeats after the last change are not written: the replay's frame count covers
 * them. Advance does not test for failed reads, so Check has to refuse a damaged stream
 * beforehand.
 */
#include "app/replay/ReplayFrames.hpp"

#include "app/replay/ByteCoding.hpp"

#include <cmath>
#include <limits>

namespace emberlane {

namespace {

// The first byte of a written frame. The low three bits hold the pointer's state itself, set
// whether or not it changed; the others tell which parts follow, in the order keys, x, y,
// environment.
enum Flag : uint8_t {
    kPressed = 1, kHeld = 2, kReleased = 4, kX = 8, kY = 16, kKeys = 32, kEnvironment = 64,
};

// Everything but the pointer and keys, in the order the environment mask names them.
constexpr int kEnvironmentFields = 6;
// Compares and stores bit patterns, not float values, so 0 and -0 count as different and a replay
// gets back exactly the bits the game saw.
void EnvironmentBits(const ReplayFrame& f, uint32_t (&out)[kEnvironmentFields]) {
    const float v[kEnvironmentFields] = {f.screen.width, f.screen.height, f.insets.left,
                                         f.insets.top,   f.insets.right,  f.insets.bottom};
    for (int i = 0; i < kEnvironmentFields; ++i) out[i] = FloatBits(v[i]);
}
// The order must match EnvironmentBits, since a field's index is also its bit in the mask: a mask
// of 3 means width and height follow.
void SetEnvironment(ReplayFrame& f, int field, float value) {
    float* fields[kEnvironmentFields] = {&f.screen.width, &f.screen.height, &f.insets.left,
                                         &f.insets.top,   &f.insets.right,  &f.insets.bottom};
    *fields[field] = value;
}

uint8_t PointerFlags(const ember::PointerState& p) {
    return static_cast<uint8_t>((p.pressed ? kPressed : 0) | (p.held ? kHeld : 0) | (p.released ? kReleased : 0));
}

// A position as the change of its bits less the previous change; a press starts afresh.
void WriteAxis(ByteWriter& w, float value, float& last, int64_t& lastChange) {
    // With bits going 1000, 1100, 1200, 1300 and lastChange 0 at first, the changes are 100 each
    // and the values written are 100, 0, 0. Widening to 64 bits keeps a falling difference
    // negative instead of wrapping.
    const int64_t change = static_cast<int64_t>(FloatBits(value)) - static_cast<int64_t>(FloatBits(last));
    w.Signed(change - lastChange);
    lastChange = change;
    last = value;
}
void ReadAxis(ByteReader& r, float& last, int64_t& lastChange) {
    // Undoes WriteAxis: the stored value plus the previous change gives this change, which is then
    // added to the previous bits.
    const int64_t change = r.Signed() + lastChange;
    lastChange = change;
    last = BitsFloat(static_cast<uint32_t>(static_cast<int64_t>(FloatBits(last)) + change));
}

// One changed frame after its gap; the decoder below mirrors it step by step.
void WriteFrame(ByteWriter& w, const ReplayFrame& f, ReplayCodingState& s) {
    uint8_t flags = PointerFlags(f.pointer);
    const bool xChanged = FloatBits(f.pointer.x) != FloatBits(s.last.pointer.x);
    const bool yChanged = FloatBits(f.pointer.y) != FloatBits(s.last.pointer.y);
    uint32_t now[kEnvironmentFields], before[kEnvironmentFields];
    EnvironmentBits(f, now);
    EnvironmentBits(s.last, before);
    uint8_t environment = 0;
    for (int i = 0; i < kEnvironmentFields; ++i)
        if (now[i] != before[i]) environment |= static_cast<uint8_t>(1u << i);
    if (xChanged) flags |= kX;
    if (yChanged) flags |= kY;
    if (f.keys) flags |= kKeys;
    if (environment) flags |= kEnvironment;
    w.Byte(flags);
    if (f.keys) w.Byte(f.keys);
    // A new press may land far from the last point, so the old step predicts nothing. The reset
    // has to come before the axes, at the same place as in ReadFrame.
    if (f.pointer.pressed) s.dx = s.dy = 0;
    if (xChanged) WriteAxis(w, f.pointer.x, s.last.pointer.x, s.dx);
    if (yChanged) WriteAxis(w, f.pointer.y, s.last.pointer.y, s.dy);
    if (environment) {
        w.Byte(environment);
        for (int i = 0; i < kEnvironmentFields; ++i)
            if (environment & (1u << i)) w.Fixed32(now[i]);
    }
    // Last, because the comparisons above need the previous frame. An axis that did not move keeps
    // its old dx or dy, in the decoder as well.
    s.last = f;
}

void ReadFrame(ByteReader& r, ReplayCodingState& s) {
    const uint8_t flags = r.Byte();
    ReplayFrame& f = s.last;
    f.pointer.pressed = flags & kPressed;
    f.pointer.held = flags & kHeld;
    f.pointer.released = flags & kReleased;
    // Keys are not carried over: without the flag the frame has none, which is why WriteFrame sets
    // it whenever keys are down, changed or not.
    f.keys = (flags & kKeys) ? r.Byte() : 0;
    if (f.pointer.pressed) s.dx = s.dy = 0;
    if (flags & kX) ReadAxis(r, f.pointer.x, s.dx);
    if (flags & kY) ReadAxis(r, f.pointer.y, s.dy);
    if (flags & kEnvironment) {
        const uint8_t environment = r.Byte();
        for (int i = 0; i < kEnvironmentFields; ++i)
            if (environment & (1u << i)) SetEnvironment(f, i, r.Float());
    }
}

// A frame equal to the last one is only counted, so this has to cover everything WriteFrame
// stores.
bool SameFrame(const ReplayFrame& a, const ReplayFrame& b) {
    uint32_t ea[kEnvironmentFields], eb[kEnvironmentFields];
    EnvironmentBits(a, ea);
    EnvironmentBits(b, eb);
    for (int i = 0; i < kEnvironmentFields; ++i)
        if (ea[i] != eb[i]) return false;
    return PointerFlags(a.pointer) == PointerFlags(b.pointer) && a.keys == b.keys &&
           FloatBits(a.pointer.x) == FloatBits(b.pointer.x) && FloatBits(a.pointer.y) == FloatBits(b.pointer.y);
}

ReplayCodingState StartState(ember::ScreenSize screen, ember::SafeInsets insets) {
    ReplayCodingState s;
    s.last.screen = screen;
    s.last.insets = insets;
    return s;
}

constexpr uint64_t kNoChange = std::numeric_limits<uint64_t>::max();

} // namespace

ReplayRecorder::ReplayRecorder() { bytes_.reserve(kReserved); }

// The screen and insets must be those the replay is saved with, as the player starts its own state
// from them.
void ReplayRecorder::Begin(ember::ScreenSize screen, ember::SafeInsets insets) {
    bytes_.clear();
    state_ = StartState(screen, insets);
    frames_ = gap_ = 0;
    full_ = false;
}

void ReplayRecorder::Record(const ReplayFrame& frame) {
    if (full_) return;
    // A frame is at most about 40 bytes; stop while there is room for it.
    if (bytes_.size() + 64 > kMaxBytes) {
        // The refused frame is not counted, so Frames() still matches the bytes written.
        full_ = true;
        return;
    }
    ++frames_;
    if (SameFrame(frame, state_.last)) {
        ++gap_;
        return;
    }
    ByteWriter w(bytes_);
    w.Varint(gap_);
    gap_ = 0;
    WriteFrame(w, frame, state_);
}

ReplayFramePlayer::ReplayFramePlayer(const Replay& replay)
    : bytes_(replay.input), state_(StartState(replay.screen, replay.insets)), frames_(replay.frames) {
    ByteReader r(bytes_.data(), bytes_.size());
    // The first gap counts the unchanged frames before the first change: with a gap of 2, frames 0
    // and 1 repeat the start state and frame 2 is read. Empty input means the start state holds
    // throughout.
    untilChange_ = r.AtEnd() ? kNoChange : r.Varint();
    at_ = static_cast<std::size_t>(r.Position() - bytes_.data());
}

bool ReplayFramePlayer::Advance(ReplayFrame& frame) {
    if (done_ >= frames_) return false;
    if (untilChange_ == 0) {
        ByteReader r(bytes_.data() + at_, bytes_.size() - at_);
        ReadFrame(r, state_);
        // The extra one makes up for the decrement below in this same call: a gap of 0 becomes 1,
        // then 0, and the next call reads the next change.
        untilChange_ = r.AtEnd() ? kNoChange : r.Varint() + 1;
        at_ += static_cast<std::size_t>(r.Position() - (bytes_.data() + at_));
    }
    // Counted down to the frame of the next change.
    if (untilChange_ != kNoChange) --untilChange_;
    frame = state_.last;
    ++done_;
    return true;
}

void ReplayFramePlayer::Check(const Replay& replay) {
    ByteReader r(replay.input.data(), replay.input.size());
    ReplayCodingState s = StartState(replay.screen, replay.insets);
    uint64_t frame = 0;
    bool first = true;
    while (!r.AtEnd()) {
        const uint64_t gap = r.Varint();
        // Gives the index of the changed frame, counted from 0. Later gaps start after the
        // previous change: gaps 2 and 0 mean frames 2 and 3.
        frame += gap + (first ? 0 : 1);
        first = false;
        if (r.Failed() || frame >= replay.frames)
            throw ReplayError("its input runs past its " + std::to_string(replay.frames) + " frames");
        ReadFrame(r, s);
        if (r.Failed()) throw ReplayError("its input stops in the middle of a frame");
        uint32_t environment[kEnvironmentFields];
        EnvironmentBits(s.last, environment);
        for (int i = 0; i < kEnvironmentFields; ++i) {
            const float v = BitsFloat(environment[i]);
            // NaN passes every comparison here, hence isfinite. Fields 0 and 1 are the width and
            // height, which must be at least 1; insets may be 0.
            if (!std::isfinite(v) || v < 0 || v > 16384 || (i < 2 && v < 1))
                throw ReplayError("its input has a screen size or safe area out of range");
        }
    }
}

} // namespace emberlane
