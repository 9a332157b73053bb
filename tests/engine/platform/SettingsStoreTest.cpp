#include "engine/math/Random.hpp"
#include "engine/platform/FileSettingsStore.hpp"
#include "engine/platform/GuardedFile.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "support/FolderWatch.hpp"
#include "support/TextFile.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ember {
namespace {

using ember::test::ReadText;

namespace fs = std::filesystem;
using test::FolderWatch;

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
    EXPECT_EQ(ReadText(path), "{\n  \"a\": -1,\n  \"b\": 2\n}\n");
    reloaded.DeleteAll();
    reloaded.Flush();
    EXPECT_EQ(ReadText(path), "{}\n");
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

// A save that fails after its temporary was made takes the temporary away again: a
// store that cannot save must not fill its folder with half-written copies.
TEST_F(FileSettingsStoreTest, AFailedWriteLeavesNoTemporaryBehind) {
    const fs::path path = dir_ / "settings.json";
    struct Case {
        const char* what;
        std::function<void()> breakIt, mendIt;
    };
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const Case cases[] = {
        {"the write is cut short (a file size limit)",
         [&] {
             ::signal(SIGXFSZ, SIG_IGN);
             rlimit small = before;
             small.rlim_cur = 4;
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         [&] {
             ::setrlimit(RLIMIT_FSIZE, &before);
             ::signal(SIGXFSZ, SIG_DFL);
         }},
        {"the rename is refused (a folder in the file's place)",
         [&] {
             fs::create_directory(path);
             WriteFile(path / "keep", "");
         },
         [&] { fs::remove_all(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryLog log;
        {
            FileSettingsStore store(path, log);
            store.Set("Money", 12345);
            c.breakIt();
            store.Flush();
            c.mendIt();
            EXPECT_TRUE(log.Contains(LogLevel::Error, path.string() + " not saved"));
            EXPECT_EQ(store.Get("Money"), 12345) << "kept in memory";
            for (const auto& entry : fs::directory_iterator(dir_))
                EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
        }
        fs::remove(path);
    }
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
        EXPECT_EQ(ReadText(aside), cases[i].bytes);
    }
    // Saving afterwards writes a fresh file and leaves every kept copy alone.
    MemoryLog log;
    FileSettingsStore store(path, log);
    store.Set("Money", 5);
    store.Flush();
    EXPECT_EQ(FileSettingsStore(path, log).Get("Money"), 5);
    EXPECT_TRUE(log.Lines().empty());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(ReadText(path.string() + ".corrupt-" + std::to_string(i + 1)), cases[i].bytes);
    }
}

// Runs `body` in a child process and reports how it ended, so a store that hangs fails
// the test instead of stalling it: the deadline is generous, far beyond any slow machine.
enum class Outcome { Completed, Failed, Hung };
template <class Body>
Outcome InChild(Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(60);
#if !defined(__SANITIZE_ADDRESS__)
        // A store that reads without end fails here instead of exhausting the machine
        // (the address sanitizer reserves far more address space, so it goes without).
        const rlimit memory{rlim_t{1} << 31, rlim_t{1} << 31};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        try {
            ::_exit(body() ? 0 : 1);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return Outcome::Hung;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::Completed : Outcome::Failed;
}

// A data folder that cannot be searched or read: loading and saving say so and go on.
TEST_F(FileSettingsStoreTest, UnreadableFolderIsLoggedNotWaitedOn) {
    std::vector<std::pair<std::string, fs::path>> folders;
    fs::create_directory_symlink("loop", dir_ / "loop");
    folders.emplace_back("a link to itself", dir_ / "loop");
    // Permissions bind only a process that is not the superuser.
    if (::geteuid() != 0) {
        fs::create_directories(dir_ / "locked");
        fs::permissions(dir_ / "locked", fs::perms::none);
        folders.emplace_back("a folder without permissions", dir_ / "locked");
    }
    for (const auto& [what, folder] : folders) {
        SCOPED_TRACE(what);
        const fs::path path = folder / "settings.json";
        const Outcome outcome = InChild([&] {
            MemoryLog log;
            FileSettingsStore store(path, log);
            store.Set("Money", 1);
            store.Flush();
            return store.Get("Money") == 1 && log.Count(LogLevel::Error) == 2 &&
                log.Lines()[0].text.find(path.string() + " is unusable") != std::string::npos &&
                log.Lines()[1].text.find(path.string() + " not saved") != std::string::npos;
        });
        EXPECT_EQ(outcome, Outcome::Completed) << (outcome == Outcome::Hung ? "hung" : "wrong log");
    }
    std::error_code ignored;
    fs::permissions(dir_ / "locked", fs::perms::owner_all, ignored);
}

// Only a regular file of a sensible size is read: anything else is kept aside, unread.
TEST_F(FileSettingsStoreTest, OnlyARegularFileOfSensibleSizeIsRead) {
    const fs::path path = dir_ / "settings.json";
    struct Case {
        std::string what;
        std::function<void()> make;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"a pipe that no one writes", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, "not a regular file"},
        {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", path); }, "not a regular file"},
        {"a folder", [&] { fs::create_directory(path); }, "not a regular file"},
        {"a file of 64 MiB", [&] {
             WriteFile(path, "{\"Money\": 1}");
             fs::resize_file(path, 64u << 20);
         }, "larger than 1 MiB"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        cases[i].make();
        const Outcome outcome = InChild([&] {
            MemoryLog log;
            FileSettingsStore store(path, log);
            return store.Values().empty() && log.Lines().size() == 1 &&
                log.Lines()[0].text.find(cases[i].reason) != std::string::npos;
        });
        EXPECT_EQ(outcome, Outcome::Completed) << (outcome == Outcome::Hung ? "hung" : "wrong log");
        // Set aside for a human to look at; saving then writes a fresh regular file.
        const fs::path aside = path.string() + ".corrupt-" + std::to_string(i + 1);
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    }
    MemoryLog log;
    FileSettingsStore store(path, log);
    store.Set("Money", 3);
    store.Flush();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
}

// The size limit is a boundary, not a guess: a file of exactly the limit is read, one
// byte more is set aside unread.
TEST_F(FileSettingsStoreTest, AFileOfExactlyTheLimitLoadsAndOneByteMoreIsSetAside) {
    const fs::path path = dir_ / "settings.json";
    const std::string head = "{\"Money\": 5}";
    const std::size_t limit = FileSizeLimit(FileKind::Settings);
    for (const std::size_t size : {limit, limit + 1}) {
        SCOPED_TRACE(size);
        WriteFile(path, head + std::string(size - head.size(), ' '));
        MemoryLog log;
        FileSettingsStore store(path, log);
        if (size == limit) {
            EXPECT_EQ(store.Get("Money"), 5);
            EXPECT_TRUE(log.Lines().empty());
        } else {
            EXPECT_TRUE(store.Values().empty());
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_NE(log.Lines()[0].text.find("larger than 1 MiB"), std::string::npos) << log.Lines()[0].text;
        }
    }
}

const std::vector<std::string> kKillKeys{"Current level", "Money", "Next skin", "Opening skin progress", "z"};

// A writer that flushes for ever, every key holding the flush's generation, and reports
// each generation it has flushed on `report`.
[[noreturn]] void FlushForEver(const fs::path& path, int report, int32_t step, int32_t offset) {
    try {
        Log log;
        FileSettingsStore store(path, log);
        int32_t generation = store.Get(kKillKeys[0]);
        for (;;) {
            generation = (generation / step + 1) * step + offset;
            for (const std::string& key : kKillKeys) store.Set(key, generation);
            store.Flush();
            if (report >= 0 && ::write(report, &generation, sizeof generation) != sizeof generation) ::_exit(3);
        }
    } catch (...) {
        ::_exit(2);
    }
}

// The last generation a writer reported before it died.
int32_t LastReported(int report) {
    int32_t last = 0, generation = 0;
    while (::read(report, &generation, sizeof generation) == sizeof generation) last = generation;
    return last;
}

// A writer killed again and again, each time at a moment picked by counting what it has
// done to its files (a temporary created, written, closed, renamed into place), must
// always leave a file that loads, with every key from one and the same flush, and
// never older than the last flush it finished.
TEST_F(FileSettingsStoreTest, KillDuringFlushLeavesOldOrNewState) {
    const fs::path path = dir_ / "save" / "settings.json";
    FolderWatch watch(path.parent_path());
    Random random(2024);
    int32_t lastGeneration = 0;
    int midFlush = 0;
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        int report[2];
        ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
        watch.Drain();
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(report[0]);
            FlushForEver(path, report[1], 1, 0);
        }
        ::close(report[1]);
        // Each flush makes about five changes; the kill lands anywhere in the first three.
        const bool changed = watch.WaitForChanges(random.Range(1, 16)) == FolderWatch::Result::Reached;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The newest generation known to be on disk: this writer's last finished flush, or
        // what the previous round found when this one finished none.
        const int32_t finished = std::max(LastReported(report[0]), lastGeneration);
        ::close(report[0]);
        ASSERT_TRUE(changed) << "the writer stopped changing its folder";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer exited by itself with " << WEXITSTATUS(status);
        for (const auto& entry : fs::directory_iterator(path.parent_path()))
            if (entry.path().filename().string().find(".tmp") != std::string::npos) ++midFlush;

        MemoryLog log;
        FileSettingsStore store(path, log);
        ASSERT_TRUE(log.Lines().empty()) << "round " << round << ": " << log.Lines().front().text;
        const int32_t generation = store.Get(kKillKeys[0]);
        EXPECT_GE(generation, lastGeneration) << "round " << round << ": a save went back in time";
        EXPECT_GE(generation, finished) << "round " << round << ": a finished save was lost";
        EXPECT_LE(generation, finished + 1) << "round " << round;
        ASSERT_EQ(store.Values().size(), kKillKeys.size()) << "round " << round;
        for (const std::string& key : kKillKeys) ASSERT_EQ(store.Get(key, -1), generation) << key << " round " << round;
        lastGeneration = generation;
    }
    EXPECT_GT(lastGeneration, 0);
    RecordProperty("kills_during_a_flush", midFlush);
    for (const auto& entry : fs::directory_iterator(path.parent_path())) {
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos);
    }
}

// Two processes on one data folder, killed together at moments picked the same way:
// the file they leave always loads, whole, from one flush of one of them.
TEST_F(FileSettingsStoreTest, TwoWritersOnOneFolderNeverTearTheFile) {
    const fs::path path = dir_ / "save" / "settings.json";
    FolderWatch watch(path.parent_path());
    Random random(7);
    for (int round = 0; round < 120; ++round) {
        watch.Drain();
        pid_t writers[2];
        for (int w = 0; w < 2; ++w) {
            writers[w] = ::fork();
            ASSERT_NE(writers[w], -1);
            // Odd and even generations tell the writers apart.
            if (writers[w] == 0) FlushForEver(path, -1, 2, w);
        }
        const bool changed = watch.WaitForChanges(random.Range(1, 24)) == FolderWatch::Result::Reached;
        for (pid_t w : writers) ::kill(w, SIGKILL);
        for (pid_t w : writers) ::waitpid(w, nullptr, 0);
        ASSERT_TRUE(changed) << "the writers stopped changing their folder";

        MemoryLog log;
        FileSettingsStore store(path, log);
        ASSERT_TRUE(log.Lines().empty()) << "round " << round << ": " << log.Lines().front().text;
        if (store.Values().empty()) continue; // killed before any flush finished
        ASSERT_EQ(store.Values().size(), kKillKeys.size()) << "round " << round;
        for (const std::string& key : kKillKeys)
            ASSERT_EQ(store.Get(key, -1), store.Get(kKillKeys[0])) << key << " round " << round;
    }
}

// A second store on the same file, here or in another process, refuses to save rather
// than overwrite the first one's progress, and says so once.
TEST_F(FileSettingsStoreTest, ASecondWriterIsRefusedClearly) {
    const fs::path path = dir_ / "settings.json";
    MemoryLog log;
    FileSettingsStore first(path, log);
    FileSettingsStore second(path, log);
    first.Set("Money", 1);
    first.Flush();
    second.Set("Money", 2);
    second.Flush();
    second.Flush();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find(path.string() + " not saved: another process is saving to it"), std::string::npos)
        << log.Lines()[0].text;
    EXPECT_EQ(second.Get("Money"), 2) << "the refused store keeps its values in memory";
    first.Set("Money", 3);
    first.Flush();
    EXPECT_EQ(FileSettingsStore(path, log).Get("Money"), 3);
    EXPECT_EQ(ReadText(path), "{\n  \"Money\": 3\n}\n") << "the stored format is unchanged";
}

// A lock file this process cannot open for writing (left by root's run in a shared
// folder), one it cannot open at all, or a folder in its place does not stop saving:
// the lock needs only read access, and an unusable one is moved aside and made afresh.
TEST_F(FileSettingsStoreTest, ALockFileThatCannotBeUsedDoesNotBlockSaving) {
    const fs::path path = dir_ / "settings.json";
    const fs::path lock = dir_ / "settings.json.lock";
    fs::permissions(dir_, fs::perms::all);
    const std::vector<std::pair<std::string, std::function<void()>>> cases{
        {"another user's lock", [&] { WriteFile(lock, ""); fs::permissions(lock, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read); }},
        {"a lock no one may open", [&] { WriteFile(lock, ""); fs::permissions(lock, fs::perms::none); }},
        {"a folder", [&] { fs::create_directories(lock / "inside"); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        std::error_code ec;
        fs::remove_all(lock, ec);
        fs::remove(path, ec);
        make();
        const Outcome outcome = InChild([&] {
            // The file belongs to root; the game runs as someone else.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return false;
            MemoryLog log;
            FileSettingsStore store(path, log);
            store.Set("Money", 7);
            store.Flush();
            for (const auto& line : log.Lines())
                if (line.level == LogLevel::Error) return false;
            return !store.SaveProblem() && FileSettingsStore(path, log).Get("Money") == 7;
        });
        EXPECT_EQ(outcome, Outcome::Completed) << (outcome == Outcome::Hung ? "hung" : "not saved");
    }
}

// A store that cannot save says why, once, and the reason stays readable until a
// save succeeds: what `emberlane sim` reports on standard error.
TEST_F(FileSettingsStoreTest, AStoreThatCannotSaveSaysWhyUntilItSaves) {
    const fs::path path = dir_ / "settings.json";
    MemoryLog log;
    FileSettingsStore first(path, log);
    FileSettingsStore second(path, log);
    EXPECT_FALSE(second.SaveProblem());
    first.Flush();
    second.Set("Money", 2);
    second.Flush();
    second.Flush();
    ASSERT_TRUE(second.SaveProblem());
    EXPECT_NE(second.SaveProblem()->find("another process is saving to it"), std::string::npos);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_FALSE(first.SaveProblem());
}

// Temporaries are named per writer, and one left by a writer that died is cleared by
// the next one to save.
TEST_F(FileSettingsStoreTest, LeftoverTemporariesAreClearedByTheNextWriter) {
    const fs::path path = dir_ / "settings.json";
    WriteFile(path.string() + ".tmp", "{\"Money\": ");
    WriteFile(path.string() + ".tmp-999999-0", "");
    MemoryLog log;
    FileSettingsStore store(path, log);
    store.Set("Money", 4);
    store.Flush();
    EXPECT_TRUE(log.Lines().empty());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"settings.json", "settings.json.lock"}));
}

}  // namespace
}  // namespace ember
