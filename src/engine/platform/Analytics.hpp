#pragma once
// The game-analytics client: an initialization and progression events (a
// status and one or two names). The base reports every call to an optional
// observer so the trace sees analytics whichever backend sends them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ember {

enum class ProgressionStatus { Start, Complete, Fail };

std::string_view ToString(ProgressionStatus status);

// One call made to the client, as the observer and the recording backend see it.
struct AnalyticsEvent {
    enum class Kind { Initialize, Progression };
    Kind kind = Kind::Initialize;
    ProgressionStatus status = ProgressionStatus::Start;  // progression events only
    std::string name1;
    std::optional<std::string> name2;
    bool operator==(const AnalyticsEvent&) const = default;
};

class Analytics {
public:
    using Observer = std::function<void(const AnalyticsEvent&)>;

    virtual ~Analytics() = default;

    void Initialize();
    void ProgressionEvent(ProgressionStatus status, std::string_view name1,
                          std::optional<std::string_view> name2 = {});

    void SetObserver(Observer observer) { observer_ = std::move(observer); }

protected:
    Analytics() = default;
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Backends send; the public calls wrap them so no backend can skip the observer.
    virtual void Send(const AnalyticsEvent& event) = 0;

private:
    void Dispatch(const AnalyticsEvent& event);
    Observer observer_;
};

// Sends nowhere: for a run without a client (a headless run, the page), where the
// trace still hears every call through the base and nothing is kept.
class QuietAnalytics final : public Analytics {
protected:
    void Send(const AnalyticsEvent&) override {}
};

// Keeps every call; stands in for a real client in tests.
class RecordingAnalytics : public Analytics {
public:
    const std::vector<AnalyticsEvent>& Events() const { return events_; }
    void Clear() { events_.clear(); }

protected:
    void Send(const AnalyticsEvent& event) override { events_.push_back(event); }

private:
    std::vector<AnalyticsEvent> events_;
};

}  // namespace ember
