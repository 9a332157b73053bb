// The saved variables against a memory store: what a fresh install reads, which
// getters go back to the store, what each setter writes and flushes, and the debug
// reset by the N key.
#include "engine/platform/Input.hpp"
#include "game/flow/VariablesSaver.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

using namespace emberlane;
using ember::test::TestEngine;
using ::testing::ElementsAre;

namespace {

using Copy = VariablesSaver::Copy;

// The object's name is the path Saver() looks up, so renaming it here breaks every test that finds
// the saver by it.
const char* kOneSaver = R"({ "name": "Saver", "objects": [ { "name": "Saver", "components": [ { "type": "VariablesSaver" } ] } ] })";

// What the store was asked to do: sets keeps the order of the writes, so a test can check which
// key came first as well as the values.
struct Writes {
    std::vector<std::pair<std::string, int32_t>> sets;
    int deleteAlls = 0;
};

struct VariablesSaverTest : ::testing::Test {
    TestEngine t;
    Writes writes;

    // The observers go in before a test loads its scene, so a write made while the saver starts up
    // is recorded too.
    void SetUp() override {
        t.settings.SetWriteObserver([this](std::string_view k, int32_t v) { writes.sets.emplace_back(k, v); });
        t.settings.SetDeleteAllObserver([this] { ++writes.deleteAlls; });
    }
    // Looked up afresh on each call, so after a second LoadScene it gives the new scene's saver
    // and not the old one.
    VariablesSaver& Saver() { return t.Find<VariablesSaver>("Saver"); }
    // Keeps only the Info lines, in log order, so that a test can compare the whole startup report
    // with an exact list.
    std::vector<std::string> InfoLines() {
        std::vector<std::string> out;
        for (const auto& l : t.log.Lines())
            if (l.level == ember::LogLevel::Info) out.push_back(l.text);
        return out;
    }
};

TEST_F(VariablesSaverTest, FreshStoreGivesTheDefaultsAndWritesNothing) {
    t.LoadScene(kOneSaver);
    // Copy's fields run money, current level, previous level, current skin, opening skin, opening
    // progress, next skin. The -1 values are the defaults of the previous level and the next skin.
    EXPECT_EQ(Saver().MemoryCopy(), (Copy{0, 1, -1, 0, 1, 0, -1}));
    EXPECT_THAT(InfoLines(), ElementsAre("Current Money: 0", "Current Level: 1", "Current Skin: 0", "Next Skin: 1"));
    // A few frames are run first, so that a write made by a later update would show as well as one
    // made at load.
    t.Frames(3);
    EXPECT_TRUE(writes.sets.empty());
    EXPECT_TRUE(t.settings.Values().empty()) << "defaults are not written back";
    EXPECT_EQ(t.settings.FlushCount(), 0);
}

TEST_F(VariablesSaverTest, StoredValuesAreLoadedAndTheFourthLineShowsTheOpeningSkin) {
    t.settings.Set("Money", 250);
    t.settings.Set("Current level", 12);
    t.settings.Set("Previous level", 3);
    t.settings.Set("Current skin index", 2);
    t.settings.Set("Opening skin index", 3);
    t.settings.Set("Opening skin progress", 40);
    t.settings.Set("Next skin", 7);
    t.LoadScene(kOneSaver);
    EXPECT_EQ(Saver().MemoryCopy(), (Copy{250, 12, 3, 2, 3, 40, 7}));
    // The line labelled Next Skin prints 3, the opening skin index, and not the 7 stored under
    // "Next skin".
    EXPECT_THAT(InfoLines(), ElementsAre("Current Money: 250", "Current Level: 12", "Current Skin: 2", "Next Skin: 3"));
}

TEST_F(VariablesSaverTest, MoneyAndLevelGettersReadTheStoreOnEveryCallSkinGettersTheCopy) {
    t.LoadScene(kOneSaver);
    VariablesSaver& s = Saver();
    // Behind the saver's back, as another scene's saver would have written it.
    t.settings.Set("Money", 9);
    t.settings.Set("Current level", 5);
    t.settings.Set("Previous level", 4);
    t.settings.Set("Current skin index", 2);
    t.settings.Set("Opening skin index", 3);
    t.settings.Set("Opening skin progress", 60);
    t.settings.Set("Next skin", 1);

    EXPECT_EQ(s.GetMoney(), 9);
    EXPECT_EQ(s.GetCurrentLevel(), 5);
    EXPECT_EQ(s.GetPreviousLevel(), 4);
    // From here on the getters still give the values read at load (0, 1, 0, -1), although the
    // store now holds 2, 3, 60 and 1.
    EXPECT_EQ(s.GetCurrentSkin(), 0);
    EXPECT_EQ(s.GetOpeningSkinIndex(), 1);
    EXPECT_EQ(s.GetOpeningSkinProgress(), 0);
    EXPECT_EQ(s.GetNextSkin(), -1);
    EXPECT_EQ(s.MemoryCopy(), (Copy{9, 5, 4, 0, 1, 0, -1})) << "the store getters refresh the copy";

    // Every call, not only the first.
    t.settings.Set("Current level", 6);
    EXPECT_EQ(s.GetCurrentLevel(), 6);
}

TEST_F(VariablesSaverTest, GetCurrentLevelOverridesAMemoryChangeWithTheStoredValue) {
    t.settings.Set("Current level", 4);
    t.LoadScene(kOneSaver);
    VariablesSaver& s = Saver();
    s.SetAllToDefaults(); // memory only: level 1
    // The store still holds 4 at this point. The next getter call reads it again and puts 4 back
    // over the 1 in memory.
    EXPECT_EQ(s.MemoryCopy().currentLevel, 1);
    EXPECT_EQ(s.GetCurrentLevel(), 4);
    EXPECT_EQ(s.MemoryCopy().currentLevel, 4);
}

TEST_F(VariablesSaverTest, EverySetterWritesThroughAndFlushesBeforeItReturns) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*call)(VariablesSaver&);
        std::vector<std::pair<std::string, int32_t>> sets;
    };
    // The rows are calls on a fresh store, so AddMoney(5) must write 5. ChangeLevel with one
    // argument writes the previous level too: 0 here, where a fresh copy holds -1.
    const Case cases[] = {
        {"AddMoney", [](VariablesSaver& s) { s.AddMoney(5); }, {{"Money", 5}}},
        {"SetMoney", [](VariablesSaver& s) { s.SetMoney(42); }, {{"Money", 42}}},
        {"SetCurrentSkinIndex", [](VariablesSaver& s) { s.SetCurrentSkinIndex(2); }, {{"Current skin index", 2}}},
        {"SetOpeningSkinIndex", [](VariablesSaver& s) { s.SetOpeningSkinIndex(3); }, {{"Opening skin index", 3}}},
        {"SetOpeningSkinProgress", [](VariablesSaver& s) { s.SetOpeningSkinProgress(75); },
         {{"Opening skin progress", 75}}},
        {"SetNextSkin", [](VariablesSaver& s) { s.SetNextSkin(4); }, {{"Next skin", 4}}},
        {"ChangeLevel(level)", [](VariablesSaver& s) { s.ChangeLevel(1); }, {{"Current level", 1}, {"Previous level", 0}}},
        {"ChangeLevel(current, previous)", [](VariablesSaver& s) { s.ChangeLevel(6, 5); },
         {{"Current level", 6}, {"Previous level", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own engine, so the flush count starts at 0 and no value written by an
        // earlier row is left in the store.
        TestEngine e;
        Writes w;
        e.LoadScene(kOneSaver);
        VariablesSaver& s = e.Find<VariablesSaver>("Saver");
        // -1 means no write has been seen yet. The observer fills it in at the first write only,
        // so a later write cannot replace that count.
        int flushesAtSet = -1;
        e.settings.SetWriteObserver([&](std::string_view k, int32_t v) {
            w.sets.emplace_back(k, v);
            if (flushesAtSet < 0) flushesAtSet = e.settings.FlushCount();
        });
        c.call(s);
        EXPECT_EQ(w.sets, c.sets);
        EXPECT_EQ(flushesAtSet, 0) << "no flush before the writes";
        EXPECT_EQ(e.settings.FlushCount(), 1) << "one flush, after the last write";
        for (const auto& [key, value] : c.sets) EXPECT_EQ(e.settings.Get(key), value);
    }
}

TEST_F(VariablesSaverTest, AddMoneyAddsToTheLoadedValue) {
    t.settings.Set("Money", 10);
    t.LoadScene(kOneSaver);
    // The second call builds on the first, and a negative amount takes money away: 10 + 5 - 2 =
    // 13.
    Saver().AddMoney(5);
    Saver().AddMoney(-2);
    EXPECT_EQ(t.settings.Get("Money"), 13);
}

TEST_F(VariablesSaverTest, TheNKeyEmptiesTheStoreAndResetsOnlyMoneyAndLevelsInMemory) {
    t.settings.Set("Money", 30);
    t.settings.Set("Current level", 8);
    t.settings.Set("Previous level", 2);
    t.settings.Set("Current skin index", 2);
    t.settings.Set("Opening skin index", 3);
    t.settings.Set("Opening skin progress", 50);
    t.settings.Set("Next skin", 1);
    t.settings.Set("Some other key", 1);
    t.LoadScene(kOneSaver);
    t.Frames(2);
    // Drops whatever seeding and loading recorded, so the checks below count only what the key
    // press causes.
    writes = {};
    ASSERT_EQ(Saver().MemoryCopy(), (Copy{30, 8, 2, 2, 3, 50, 1}));

    t.input.PressKey(ember::Key::N);
    // The press takes effect when a frame runs, so the wipe is looked for only after this one.
    t.Frames(1);
    EXPECT_TRUE(t.settings.Values().empty()) << "the whole store, not only the game's keys";
    EXPECT_EQ(writes.deleteAlls, 1);
    // Money and the two levels go back to 0, 1 and -1, while the last four fields stay as they
    // were loaded.
    EXPECT_EQ(Saver().MemoryCopy(), (Copy{0, 1, -1, 2, 3, 50, 1})) << "skins keep their loaded values";
    EXPECT_GE(t.settings.FlushCount(), 1) << "the wipe is on disk at once";
    t.Frames(5);
    EXPECT_TRUE(writes.sets.empty()) << "no key is written until the next setter";
    EXPECT_EQ(writes.deleteAlls, 1) << "once per press";

    Saver().SetOpeningSkinProgress(60);
    // A setter writes its own key and not the whole copy, so the other skin values still in memory
    // do not return to the emptied store.
    EXPECT_THAT(writes.sets, ElementsAre(std::pair<std::string, int32_t>{"Opening skin progress", 60}));
}

TEST_F(VariablesSaverTest, AnotherKeyDoesNotReset) {
    t.settings.Set("Current level", 3);
    t.LoadScene(kOneSaver);
    t.Frames(1);
    t.input.PressKey(ember::Key::Space);
    t.input.PressKey(ember::Key::Enter);
    t.Frames(2);
    EXPECT_EQ(t.settings.Get("Current level"), 3);
    EXPECT_EQ(writes.deleteAlls, 0);
}

TEST_F(VariablesSaverTest, TwoSaversBothLoadAndLogButOnlyTheFirstIsReached) {
    t.settings.Set("Current level", 2);
    t.LoadScene(R"({ "name": "Two", "objects": [
        { "name": "Saver", "components": [ { "type": "VariablesSaver" } ] },
        { "name": "Other", "components": [ { "type": "VariablesSaver" } ] } ] })");
    VariablesSaver& first = Saver();
    VariablesSaver& second = t.Find<VariablesSaver>("Other");
    EXPECT_EQ(VariablesSaver::Instance(), &first);
    EXPECT_EQ(second.MemoryCopy().currentLevel, 2) << "the duplicate still loads";
    // Each saver logs four lines as it loads, so two savers make eight.
    EXPECT_EQ(t.log.Count(ember::LogLevel::Info), 8u);
    EXPECT_TRUE(t.log.Contains(ember::LogLevel::Error, "There's more than one VariablesSaver"));
}

TEST_F(VariablesSaverTest, TheNextScenesSaverReloadsFromTheStore) {
    t.LoadScene(kOneSaver);
    // This pointer belongs to the first scene and is used only before the second load. After that
    // the saver has to be looked up again.
    VariablesSaver* old = &Saver();
    old->ChangeLevel(3, 1);
    old->SetCurrentSkinIndex(1);
    t.LoadScene(kOneSaver);
    ASSERT_NE(VariablesSaver::Instance(), nullptr);
    EXPECT_EQ(VariablesSaver::Instance(), &Saver());
    // Level 3, previous level 1 and skin 1 come back from the store. The other fields were never
    // set and show their defaults.
    EXPECT_EQ(Saver().MemoryCopy(), (Copy{0, 3, 1, 1, 1, 0, -1}));
}

} // namespace

namespace {

// A stored value the game cannot use (one a later step would overflow, a negative level)
// is reported once and replaced by the default, as a corrupt value is.
TEST_F(VariablesSaverTest, StoredValuesOutOfRangeAreReportedOnceAndReplacedByTheDefault) {
    // Each row stores one bad value under one key. The limits differ by key: a current level of 0
    // is refused, the previous level and next skin may be -1 but nothing lower, and a progress of
    // 101 is already too much.
    const struct {
        const char* key;
        int32_t stored;
        int32_t fallback;
    } cases[] = {
        {"Current level", 2147483647, 1},  {"Current level", -3, 1},        {"Current level", 0, 1},
        {"Previous level", -2, -1},        {"Money", -5, 0},                {"Money", 2147483647, 0},
        {"Opening skin progress", 2147483647, 0}, {"Opening skin progress", 101, 0},
        {"Current skin index", -1, 0},     {"Opening skin index", 99999, 1}, {"Next skin", -7, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        TestEngine engine;
        engine.settings.Set(c.key, c.stored);
        engine.LoadScene(kOneSaver);
        EXPECT_EQ(engine.settings.Get(c.key), c.fallback) << "replaced in the store";
        EXPECT_EQ(engine.log.Count(ember::LogLevel::Error), 1u);
        // The second load uses the same engine and store. The fallback has replaced the bad value
        // by then, so the error count stays at 1.
        engine.LoadScene(kOneSaver);
        EXPECT_EQ(engine.log.Count(ember::LogLevel::Error), 1u) << "reported once";
        const Copy copy = engine.Find<VariablesSaver>("Saver").MemoryCopy();
        // The copy is laid out as an array so that one matcher can serve every row, whichever key
        // it seeds.
        const int32_t fields[] = {copy.money, copy.currentLevel, copy.previousLevel, copy.currentSkinIndex,
                                  copy.openingSkinIndex, copy.openingSkinProgress, copy.nextSkin};
        EXPECT_THAT(fields, ::testing::Contains(c.fallback));
    }
}

TEST_F(VariablesSaverTest, MoneyStopsAtTheTopOfItsRangeInsteadOfWrapping) {
    // The starting value is still within range, so loading keeps it. Adding 100 would give
    // 1,000,000,090, which is held at 1,000,000,000, well before an int32_t would overflow.
    t.settings.Set("Money", 999'999'990);
    t.LoadScene(kOneSaver);
    Saver().AddMoney(100);
    EXPECT_EQ(t.settings.Get("Money"), 1'000'000'000);
}

} // namespace
