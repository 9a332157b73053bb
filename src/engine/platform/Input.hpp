#pragma once
// Pointer and keyboard input as the game reads it once per frame: the primary
// pointer (first touch or left mouse button) pressed, held or released this
// frame and its position in viewport units (0..1, x to the right, y up from the
// bottom), plus the keys that went down this frame.
//
// Frame rules shared by every source: on a press frame pressed and held are
// true; held stays true until the release frame, where released is true and
// held false. Events are applied in the order they happened, and each
// transition keeps a frame of its own: a release that arrives in the frame of
// its press (a quick tap) is seen on the next frame, as is a press after a
// release in one frame.
//
// A quick flick at a low frame rate can bring its press, its moves and its
// release all within one frame. They are then presented one per frame, as a
// high frame rate would have shown them: the press frame at the press
// position, then a held frame with the travel (every move up to the release),
// then the release frame. Moves that arrive in a press frame wait for the next
// frame, and a release waits for the frame after the last move.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

namespace ember {

enum class Key : uint8_t { N, Space, Escape, Left, Right, Enter };
inline constexpr std::size_t kKeyCount = 6;

std::string_view ToString(Key key);
// Accepts the names ToString gives, in any letter case.
std::optional<Key> KeyFromName(std::string_view name);

struct PointerState {
    bool pressed = false;   // went down this frame
    bool held = false;      // is down
    bool released = false;  // went up this frame
    float x = 0.0f;
    float y = 0.0f;
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // Advances to the frame at `gameTime`; the state then holds for that frame.
    // The run's time: game time, plus any time the game stood paused.
    virtual void Sample(double gameTime) = 0;
    virtual const PointerState& Pointer() const = 0;
    // True when the key went down during the current frame.
    virtual bool KeyDown(Key key) const = 0;
};

// One thing that happened to the pointer or keyboard.
struct InputEvent {
    enum class Kind : uint8_t { Press, Move, Release, Key, Call };
    double time = 0.0;  // game time, seconds (scripts only)
    Kind kind = Kind::Press;
    float x = 0.0f;  // Press, Move: viewport position
    float y = 0.0f;
    Key key = Key::N;        // Key
    bool nextFrame = false;  // never shares a frame with the event before it
    int line = 0;            // script line it came from, 0 when not from a script
    std::string path;        // Call: the scene path of the object
    std::string operation;   // Call: the operation a button could call on it
    bool operator==(const InputEvent&) const = default;
};

// Turns a queue of events into per-frame states by the rules above.
class InputFrames {
public:
    // Room for a burst of events (a swipe is three or four), so that queueing them in a
    // running frame does not allocate.
    static constexpr std::size_t kRoomForEvents = 64;
    InputFrames() { pending_.reserve(kRoomForEvents); }

    void Queue(const InputEvent& event) { pending_.push_back(event); }
    // Starts a new frame and applies queued events until one has to wait.
    void Advance();
    bool HasPending() const { return head_ < pending_.size(); }

    const PointerState& Pointer() const { return pointer_; }
    bool KeyDown(Key key) const { return keys_[static_cast<std::size_t>(key)]; }

private:
    bool TryApply(const InputEvent& event);
    bool TryMove(const InputEvent& event);

    // A queue that allocates nothing once it has grown (a deque takes and frees a block
    // every few events): events from head_ on wait; the applied ones before it are
    // dropped when the queue empties, or when they are most of it.
    std::vector<InputEvent> pending_;
    std::size_t head_ = 0;
    PointerState pointer_;
    std::array<bool, kKeyCount> keys_{};
    bool moved_ = false;  // a held pointer moved this frame
};

// Input driven by calls: the desktop and web front ends forward their window
// or touch events here, and tests script frames by hand. Calls between two
// Samples belong to the frame of the second.
class ManualInput : public InputSource {
public:
    void Press(float x, float y);
    void Move(float x, float y);
    void Release();
    void PressKey(Key key);

    void Sample(double gameTime) override;
    const PointerState& Pointer() const override { return frames_.Pointer(); }
    bool KeyDown(Key key) const override { return frames_.KeyDown(key); }

private:
    InputFrames frames_;
};

}  // namespace ember
