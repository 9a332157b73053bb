/*
 * Packs each public call into one event and hands it to the backend first, then to the observer if
 * one is set.
 */
#include "engine/platform/Analytics.hpp"

namespace ember {

std::string_view ToString(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
    }
    return "Unknown";
}

void Analytics::Initialize() {
    Dispatch(AnalyticsEvent{AnalyticsEvent::Kind::Initialize, ProgressionStatus::Start, {}, {}});
}

void Analytics::ProgressionEvent(ProgressionStatus status, std::string_view name1,
                                 std::optional<std::string_view> name2) {
    // The event owns copies of the names, so a backend that keeps it does not depend on the
    // caller's views staying valid.
    AnalyticsEvent event{AnalyticsEvent::Kind::Progression, status, std::string(name1), std::nullopt};
    if (name2) event.name2 = std::string(*name2);
    Dispatch(event);
}

void Analytics::Dispatch(const AnalyticsEvent& event) {
    Send(event);
    if (observer_) observer_(event);
}

}  // namespace ember
