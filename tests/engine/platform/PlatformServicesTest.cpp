/*
 * Checks the recording versions of the log, analytics and haptics services that tests can use to
 * see what was reported. Each keeps its own record and also passes the calls to a callback. The
 * tests set the callback before the first call and compare both lists, so a lost, repeated or
 * reordered entry shows up on either side.
 */
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Haptics.hpp"
#include "engine/platform/Log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ember {
namespace {

TEST(Log, EverySinkGetsEveryLineInOrder) {
    MemoryLog log;
    std::vector<std::string> second;
    log.AddSink([&](LogLevel level, std::string_view line) {
        // Copies the text, since a string_view does not own it and may not stay valid after the
        // sink returns.
        second.push_back(std::string(ToString(level)) + ": " + std::string(line));
    });
    log.Info("Current Money: 0");
    log.Error("There is more than one instance");

    const std::vector<MemoryLog::Line> expected{{LogLevel::Info, "Current Money: 0"},
                                                {LogLevel::Error, "There is more than one instance"}};
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_EQ(second, (std::vector<std::string>{"info: Current Money: 0", "error: There is more than one instance"}));
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Money"));
    // The text was logged, but as Info: a match needs both the level and the substring.
    EXPECT_FALSE(log.Contains(LogLevel::Error, "Money"));
}

TEST(Analytics, RecordsCallsAndTellsTheObserver) {
    RecordingAnalytics analytics;
    std::vector<AnalyticsEvent> observed;
    analytics.SetObserver([&](const AnalyticsEvent& event) { observed.push_back(event); });

    analytics.Initialize();
    analytics.ProgressionEvent(ProgressionStatus::Start, "Level_3");
    analytics.ProgressionEvent(ProgressionStatus::Fail, "Level_3", "PlayTime_12");

    using Kind = AnalyticsEvent::Kind;
    // Initialize has no status of its own, so its entry holds Start with an empty level. A missing
    // last argument is recorded as nullopt, distinct from an empty string.
    const std::vector<AnalyticsEvent> expected{
        {Kind::Initialize, ProgressionStatus::Start, "", std::nullopt},
        {Kind::Progression, ProgressionStatus::Start, "Level_3", std::nullopt},
        {Kind::Progression, ProgressionStatus::Fail, "Level_3", "PlayTime_12"},
    };
    EXPECT_EQ(analytics.Events(), expected);
    EXPECT_EQ(observed, expected);
    EXPECT_EQ(ToString(ProgressionStatus::Complete), "Complete");
}

TEST(Haptics, RecordsPatternsAndTellsTheObserver) {
    RecordingHaptics haptics;
    std::vector<HapticPattern> observed;
    haptics.SetObserver([&](HapticPattern pattern) { observed.push_back(pattern); });
    haptics.Play(HapticPattern::MediumImpact);
    haptics.Play(HapticPattern::Failure);

    // Order matters in this comparison, so swapped patterns would fail too.
    const std::vector<HapticPattern> expected{HapticPattern::MediumImpact, HapticPattern::Failure};
    EXPECT_EQ(haptics.Played(), expected);
    EXPECT_EQ(observed, expected);
    EXPECT_EQ(ToString(HapticPattern::Failure), "Failure");
}

}  // namespace
}  // namespace ember
