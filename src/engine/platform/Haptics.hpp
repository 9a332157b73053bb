#pragma once
// Haptic feedback: a short impact for lanterns, a failure pattern for obstacles and a
// soft tick for a swipe the track refuses. The base reports every request to an optional observer (the trace).

#include <functional>
#include <string_view>
#include <vector>

namespace ember {

enum class HapticPattern { MediumImpact, Failure, Soft };

std::string_view ToString(HapticPattern pattern);

class Haptics {
public:
    using Observer = std::function<void(HapticPattern)>;

    virtual ~Haptics() = default;

    void Play(HapticPattern pattern);
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

protected:
    Haptics() = default;
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    // Devices without a vibrator simply do nothing here.
    virtual void Vibrate(HapticPattern pattern) = 0;

private:
    Observer observer_;
};

// Does nothing: for a machine without a vibrator (the desktop, a headless run), where
// the trace still hears every request through the base and nothing is kept.
class SilentHaptics final : public Haptics {
protected:
    void Vibrate(HapticPattern) override {}
};

// Keeps every request; the backend for tests.
class RecordingHaptics : public Haptics {
public:
    const std::vector<HapticPattern>& Played() const { return played_; }
    void Clear() { played_.clear(); }

protected:
    void Vibrate(HapticPattern pattern) override { played_.push_back(pattern); }

private:
    std::vector<HapticPattern> played_;
};

}  // namespace ember
