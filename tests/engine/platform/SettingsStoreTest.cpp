#include "engine/math/Random.hpp"
#include "engine/platform/FileSettingsStore.hpp"
#include "engine/platform/MemorySettingsStore.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ember {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class FileSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "emberlane-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST(MemorySettingsStore, ObserversSeeEveryWriteAndWipe) {
    MemorySettingsStore store;
    std::vector<std::pair<std::string, int32_t>> writes;
    int wipes = 0;
    store.SetWriteObserver([&](std::string_view key, int32_t value) {
        // Written before the observer runs, so a trace can read it back.
        EXPECT_EQ(store.Get(key), value);
        writes.emplace_back(key, value);
    });
    store.SetDeleteAllObserver([&] { ++wipes; });

    EXPECT_FALSE(store.Has("Money"));
    EXPECT_EQ(store.Get("Money", -1), -1);
    store.Set("Money", 3);
    store.Set("Money", 3);
    store.Set("Current level", 2);
    store.Flush();
    EXPECT_TRUE(store.Has("Money"));
    EXPECT_EQ(store.Get("Current level", -1), 2);
    EXPECT_EQ(store.FlushCount(), 1);

    store.DeleteAll();
    EXPECT_TRUE(store.Values().empty());
    EXPECT_EQ(wipes, 1);
    const std::vector<std::pair<std::string, int32_t>> expected{{"Money", 3}, {"Money", 3}, {"Current level", 2}};
    EXPECT_EQ(writes, expected);
}

TEST_F(FileSettingsStoreTest, RoundTripsAnyKeyInSortedJson) {
    const fs::path path = dir_ / "not" / "yet" / "settings.json";
    const std::vector<std::pair<std::string, int32_t>> entries{
        {"Money", 0},
        {"Current level", INT32_MAX},
        {"Previous level", INT32_MIN},
        {"", -1},
        {"quote \" and backslash \\", 7},
        {"line\nbreak\ttab", 8},
        {std::string("nul\0byte", 8), 9},
        {"\xc3\xbcnic\xc3\xb8" "de \xf0\x9f\x94\xa5", 10},
    };
    {
        MemoryLog log;
        FileSettingsStore store(path, log);
        EXPECT_TRUE(log.Lines().empty()) << "a missing file is a fresh install";
        for (const auto& [key, value] : entries) store.Set(key, value);
        store.Flush();
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    }
    MemoryLog log;
    FileSettingsStore reloaded(path, log);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(reloaded.Values(), FileSettingsStore::Map(entries.begin(), entries.end()));

    reloaded.DeleteAll();
    reloaded.Set("b", 2);
    reloaded.Set("a", -1);
    reloaded.Flush();
    EXPECT_EQ(ReadFile(path), "{\n  \"a\": -1,\n  \"b\": 2\n}\n");
    reloaded.DeleteAll();
    reloaded.Flush();
    EXPECT_EQ(ReadFile(path), "{}\n");
}

TEST_F(FileSettingsStoreTest, KeyThatIsNotUtf8IsLoggedAndTheRestIsSaved) {
    const fs::path path = dir_ / "settings.json";
    MemoryLog log;
    FileSettingsStore store(path, log);
    store.Set("Money", 4);
    store.Set("bad \xff key", 1);
    store.Flush();
    EXPECT_TRUE(log.Contains(LogLevel::Error, path.string()));
    EXPECT_EQ(FileSettingsStore(path, log).Get("Money"), 4);
}

TEST_F(FileSettingsStoreTest, FailedFlushIsLoggedAndKeepsTheValues) {
    WriteFile(dir_ / "blocker", "a file where the folder should be");
    const fs::path path = dir_ / "blocker" / "settings.json";
    MemoryLog log;
    FileSettingsStore store(path, log);
    store.Set("Money", 2);
    store.Flush();
    EXPECT_TRUE(log.Contains(LogLevel::Error, path.string() + " not saved"));
    EXPECT_EQ(store.Get("Money"), 2);
}

TEST_F(FileSettingsStoreTest, UnusableFilesAreLoggedAndKeptAside) {
    const fs::path path = dir_ / "settings.json";
    struct Case {
        std::string bytes;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"{\"Money\": 3,,", "parse error"},
        {"", "parse error"},
        {std::string("\0\xff\x10", 3), "parse error"},
        {"[1, 2]", "not a JSON object"},
        {"{\"Money\": 1.5}", "\"Money\" is not an integer"},
        {"{\"Money\": \"3\"}", "\"Money\" is not an integer"},
        {"{\"Money\": 2147483648}", "\"Money\" does not fit in 32 bits"},
        {"{\"Money\": -2147483649}", "\"Money\" does not fit in 32 bits"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].reason + " in case " + std::to_string(i));
        WriteFile(path, cases[i].bytes);
        MemoryLog log;
        FileSettingsStore store(path, log);
        EXPECT_TRUE(store.Values().empty());
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string aside = path.string() + ".corrupt-" + std::to_string(i + 1);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        for (const std::string& fragment : {path.string(), cases[i].reason, aside}) {
            EXPECT_NE(log.Lines()[0].text.find(fragment), std::string::npos) << log.Lines()[0].text;
        }
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(ReadFile(aside), cases[i].bytes);
    }
    // Saving afterwards writes a fresh file and leaves every kept copy alone.
    MemoryLog log;
    FileSettingsStore store(path, log);
    store.Set("Money", 5);
    store.Flush();
    EXPECT_EQ(FileSettingsStore(path, log).Get("Money"), 5);
    EXPECT_TRUE(log.Lines().empty());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(ReadFile(path.string() + ".corrupt-" + std::to_string(i + 1)), cases[i].bytes);
    }
}

// A writer killed at random moments must always leave a file that loads, with
// every key from one and the same flush.
TEST_F(FileSettingsStoreTest, KillDuringFlushLeavesOldOrNewState) {
    const fs::path path = dir_ / "save" / "settings.json";
    const std::vector<std::string> keys{"Current level", "Money", "Next skin", "Opening skin progress", "z"};
    Random random(2024);
    int32_t lastGeneration = 0;
    for (int round = 0; round < 30; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Never returns into the test framework; it runs until killed.
            ::close(ready[0]);
            try {
                Log log;
                FileSettingsStore store(path, log);
                int32_t generation = store.Get(keys[0]);
                for (bool first = true;; first = false) {
                    ++generation;
                    for (const std::string& key : keys) store.Set(key, generation);
                    store.Flush();
                    // The parent kills only after one complete flush, so every round moves on.
                    if (first && ::write(ready[1], "x", 1) != 1) ::_exit(3);
                }
            } catch (...) {
                ::_exit(2);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        const ssize_t got = ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        if (got == 1) ::usleep(static_cast<useconds_t>(random.Range(0, 3000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_EQ(got, 1) << "the writer died before its first flush";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer exited by itself with " << WEXITSTATUS(status);

        MemoryLog log;
        FileSettingsStore store(path, log);
        ASSERT_TRUE(log.Lines().empty()) << log.Lines().front().text;
        const int32_t generation = store.Get(keys[0]);
        EXPECT_GT(generation, lastGeneration) << "round " << round;
        EXPECT_EQ(store.Values().size(), keys.size());
        for (const std::string& key : keys) EXPECT_EQ(store.Get(key, -1), generation) << key;
        lastGeneration = generation;
    }
    for (const auto& entry : fs::directory_iterator(path.parent_path())) {
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos);
    }
}

}  // namespace
}  // namespace ember
