#include "engine/platform/Input.hpp"

namespace ember {
namespace {

constexpr std::array<std::string_view, kKeyCount> kKeyNames{"N", "Space", "Escape", "Left", "Right", "Enter"};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::string_view ToString(Key key) { return kKeyNames[static_cast<std::size_t>(key)]; }

std::optional<Key> KeyFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        if (EqualsIgnoringCase(name, kKeyNames[i])) return static_cast<Key>(i);
    }
    return std::nullopt;
}

void InputFrames::Advance() {
    pointer_.pressed = false;
    pointer_.released = false;
    moved_ = false;
    keys_.fill(false);
    bool appliedAny = false;
    while (head_ < pending_.size()) {
        const InputEvent& event = pending_[head_];
        if (event.nextFrame && appliedAny) break;
        if (!TryApply(event)) break;
        ++head_;
        appliedAny = true;
    }
    if (head_ == pending_.size()) {
        pending_.clear();
        head_ = 0;
    } else if (head_ >= 64 && head_ * 2 >= pending_.size()) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

bool InputFrames::TryApply(const InputEvent& event) {
    switch (event.kind) {
    case InputEvent::Kind::Press:
        // Waits so the release just seen is not hidden by the new press.
        if (pointer_.released) return false;
        // A second press without a release can only mean the pointer moved.
        if (pointer_.held) return TryMove(event);
        pointer_.pressed = true;
        pointer_.held = true;
        pointer_.x = event.x;
        pointer_.y = event.y;
        return true;
    case InputEvent::Kind::Move: return TryMove(event);
    case InputEvent::Kind::Release:
        // Waits so the press of this frame is seen with held set at least once,
        // and so the travel of this frame is seen while still held.
        if (pointer_.pressed || moved_) return false;
        if (pointer_.held) {
            pointer_.held = false;
            pointer_.released = true;
        }
        return true;
    case InputEvent::Kind::Key:
        keys_[static_cast<std::size_t>(event.key)] = true;
        return true;
    case InputEvent::Kind::Call: return true; // the scripted input runs calls itself
    }
    return true;
}

bool InputFrames::TryMove(const InputEvent& event) {
    // The press frame shows where the press was: travel belongs to the frames after.
    if (pointer_.pressed) return false;
    if (pointer_.held && (event.x != pointer_.x || event.y != pointer_.y)) moved_ = true;
    pointer_.x = event.x;
    pointer_.y = event.y;
    return true;
}

void ManualInput::Press(float x, float y) {
    InputEvent event;
    event.kind = InputEvent::Kind::Press;
    event.x = x;
    event.y = y;
    frames_.Queue(event);
}

void ManualInput::Move(float x, float y) {
    InputEvent event;
    event.kind = InputEvent::Kind::Move;
    event.x = x;
    event.y = y;
    frames_.Queue(event);
}

void ManualInput::Release() {
    InputEvent event;
    event.kind = InputEvent::Kind::Release;
    frames_.Queue(event);
}

void ManualInput::PressKey(Key key) {
    InputEvent event;
    event.kind = InputEvent::Kind::Key;
    event.key = key;
    frames_.Queue(event);
}

void ManualInput::Sample(double /*gameTime*/) { frames_.Advance(); }

}  // namespace ember
