// `sim --stats`: one record at the end that leaves the rest of the trace as it was, and
// the arithmetic behind it: which frames count as running, and the percentiles.
#include "app/core/HeapCount.hpp"
#include "app/core/RunStats.hpp"
#include "support/Process.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

const std::string kBin = EMBERLANE_BIN;
const std::string kData = EMBERLANE_TEST_DATA;
const std::string kAssets = EMBERLANE_ASSETS;

TEST(RunStatsTest, TheRecordComesLastAndTheTraceBeforeItIsUnchanged) {
    const std::vector<std::string> run{"sim",      "--scene", kAssets + "/scenes/test_level.json", "--input",
                                       kData + "/test_level/to_the_end.txt", "--seconds", "6", "--seed", "3",
                                       "--memory-settings", "--trace", "-"};
    auto withStats = run;
    withStats.push_back("--stats");
    const auto plain = ember::test::RunProcess(kBin, run);
    const auto stats = ember::test::RunProcess(kBin, withStats);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(stats.status, 0) << stats.err;
    ASSERT_THAT(stats.out, StartsWith(plain.out));
    const std::string last = stats.out.substr(plain.out.size());
    ASSERT_EQ(std::count(last.begin(), last.end(), '\n'), 1) << last;
    const auto record = nlohmann::json::parse(last);
    EXPECT_EQ(record["kind"], "stats");
    EXPECT_EQ(record["frame"], 300);
    EXPECT_EQ(record["frames"], 300);
    // The program counts with its own allocator, so the count is a number, never null.
    EXPECT_TRUE(record["allocations"].is_number_unsigned()) << last;
    EXPECT_TRUE(record["allocatingFrames"].is_number_unsigned()) << last;
    const auto& cpu = record["cpuMs"];
    EXPECT_GT(cpu["p50"].get<double>(), 0.0);
    EXPECT_LE(cpu["p50"].get<double>(), cpu["p95"].get<double>());
    EXPECT_LE(cpu["p95"].get<double>(), cpu["p99"].get<double>());
}

TEST(RunStatsTest, WithoutATraceTheRecordGoesToStandardOutput) {
    const auto r = ember::test::RunProcess(
        kBin, {"sim", "--scene", kAssets + "/scenes/test_level.json", "--seconds", "0.5", "--memory-settings", "--stats"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto record = nlohmann::json::parse(r.out);
    EXPECT_EQ(record["kind"], "stats");
    EXPECT_EQ(record["frames"], 25);
}

// The tests' own binary does not link the program's counter, so these drive its word
// by hand: what a frame "allocates" is what it adds to the count.
struct FakeCounter {
    emberlane::HeapCounter saved = emberlane::tHeapCounter;
    FakeCounter() { emberlane::tHeapCounter = {0, true}; }
    ~FakeCounter() { emberlane::tHeapCounter = saved; }
};

nlohmann::json FieldsOf(const emberlane::RunStats& s) {
    std::string text(1, '{');
    text += s.Fields();
    text += '}';
    return nlohmann::json::parse(text);
}

TEST(RunStatsTest, OnlyFramesAfterEachScenesFirstSecondCount) {
    const FakeCounter fake;
    emberlane::RunStats stats(200, 1);
    struct Frame {
        double time;
        uint64_t loads;
        std::size_t allocations;
        bool counted;
    } frames[] = {
        {0.02, 1, 40, false},  // the first scene settling in
        {1.00, 1, 3, false},   // still its first second
        {1.02, 1, 2, true},    // running
        {1.04, 1, 0, true},
        {1.50, 2, 30, false},  // a frame that put another scene in place
        {2.40, 2, 1, false},   // that scene's first second
        {2.60, 2, 5, true},
    };
    uint64_t frame = 0;
    for (const Frame& f : frames) {
        stats.BeginFrame();
        emberlane::tHeapCounter.allocations += f.allocations;
        stats.EndFrame(++frame, f.time, f.loads);
    }
    const auto r = FieldsOf(stats);
    EXPECT_EQ(r["frames"], 7);
    EXPECT_EQ(r["allocations"], 7);
    EXPECT_EQ(r["allocatingFrames"], 2);
    EXPECT_EQ(r["firstAllocatingFrame"], 3);
}

TEST(RunStatsTest, WithoutTheProgramsCounterTheAllocationsAreNullNotZero) {
    emberlane::RunStats stats(4, 1);
    for (uint64_t f = 1; f <= 4; ++f) {
        stats.BeginFrame();
        stats.EndFrame(f, 2.0 + static_cast<double>(f), 1);
    }
    const auto r = FieldsOf(stats);
    EXPECT_TRUE(r["allocations"].is_null());
    EXPECT_EQ(r["frames"], 4);
}

TEST(RunStatsTest, TheHelpNamesTheOption) {
    const auto r = ember::test::RunProcess(kBin, {"sim", "--help"});
    EXPECT_THAT(r.out, HasSubstr("--stats"));
}

} // namespace
