// A level's tune as `emberlane check` sees it: each fault of the music data is one
// problem naming the file, the object, the field and the JSON pointer of the value to
// change, in the scene or in the override of the sound prefab; a good tune and a level
// without one are fine.
#include "app/core/LevelChecker.hpp"
#include "support/Process.hpp"

#include <gmock/gmock.h>

#include <fstream>

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

namespace {

std::vector<std::string> Check(const std::string& scene) {
    const auto dir = ember::test::TempDir();
    const std::string file = (dir / "case.json").string();
    std::ofstream(file) << scene;
    auto problems = emberlane::CheckScenes(EMBERLANE_ASSETS, {file});
    std::filesystem::remove_all(dir);
    return problems;
}

// A tune on an object of its own (fields at /objects/0/components/0/...).
std::string Tune(const std::string& fields) {
    return R"({ "objects": [ { "name": "Music", "components": [ { "type": "LevelMusic", )" + fields + " } ] } ] }";
}

TEST(LevelMusicCheckTest, EachFaultOfATuneIsNamedWithItsPath) {
    const std::string two = R"("_instruments": ["bell", "bass"], )";
    struct Case {
        const char* what;
        std::string scene;
        std::string problem; // the line's end; empty: the scene is fine
    };
    const Case cases[] = {
        {"a tune with bar lines, sharps and flats", Tune(two + R"("_patterns": ["C4 . F#5 | Bb2 .", "A2 | . . E3 ."])"), ""},
        {"a level without music", Tune(R"("_tempo": 90)"), ""},
        {"an unknown instrument",
         Tune(R"("_instruments": ["bell", "bel"], "_patterns": ["C4", "D4"])"),
         "LevelMusic, _instruments/1: instrument: unknown sound \"bel\"; did you mean \"bell\"? "
         "(at /objects/0/components/0/_instruments/1)"},
        {"an unknown instrument in the sound prefab's override",
         R"({ "objects": [ { "prefab": "sound", "name": "Sound", "overrides": { "": { "LevelMusic": {
              "_instruments": ["pda"], "_patterns": ["C4"] } } } } ] })",
         "object \"Sound\", LevelMusic, _instruments/0: instrument: unknown sound \"pda\"; did you mean \"pad\"? "
         "(at /objects/0/overrides//LevelMusic/_instruments/0)"},
        {"a step that is no note", Tune(two + R"("_patterns": ["C4 . H4", "C3"])"),
         "_patterns/0: step 3 \"H4\" is neither a note (C4, F#3, Bb2) nor a rest \".\" "
         "(at /objects/0/components/0/_patterns/0)"},
        {"an octave past 8", Tune(two + R"("_patterns": ["C4", "| C9"])"), "_patterns/1: step 1 \"C9\" is neither a note (C4, F#3, Bb2) nor a rest \".\" "
         "(at /objects/0/components/0/_patterns/1)"},
        {"a lower-case note", Tune(two + R"("_patterns": ["c4", "C4"])"), "_patterns/0: step 1 \"c4\" is neither a note (C4, F#3, Bb2) nor a rest \".\" "
         "(at /objects/0/components/0/_patterns/0)"},
        {"a pattern of bar lines only", Tune(two + R"("_patterns": ["C4", " | | "])"),
         "_patterns/1: a pattern needs at least one step (at /objects/0/components/0/_patterns/1)"},
        {"more patterns than instruments", Tune(R"("_instruments": ["bell"], "_patterns": ["C4", "D4"])"),
         "_instruments: one instrument per pattern: 2 patterns, 1 instruments (at /objects/0/components/0/_instruments)"},
        {"a gain for only one of two patterns", Tune(two + R"("_patterns": ["C4", "C3"], "_gains": [1])"),
         "_gains: one gain per pattern, or none: 2 patterns, 1 gains (at /objects/0/components/0/_gains)"},
        {"a negative gain", Tune(two + R"("_patterns": ["C4", "C3"], "_gains": [1, -0.5])"),
         "_gains/1: a gain from 0 to 4 (at /objects/0/components/0/_gains/1)"},
        {"a tempo of nought", Tune(two + R"("_patterns": ["C4", "C3"], "_tempo": 0)"),
         "_tempo: a tempo from 20 to 300 beats a minute (at /objects/0/components/0/_tempo)"},
        {"no steps a beat", Tune(two + R"("_patterns": ["C4", "C3"], "_stepsPerBeat": 0)"),
         "_stepsPerBeat: from 1 to 8 steps a beat (at /objects/0/components/0/_stepsPerBeat)"},
    };
    for (const Case& c : cases) {
        const auto problems = Check(c.scene);
        if (c.problem.empty()) EXPECT_THAT(problems, IsEmpty()) << c.what;
        else EXPECT_THAT(problems, ElementsAre(EndsWith(c.problem))) << c.what;
    }
}

// The check from the command line: the shipped levels' tunes pass it, and a level
// whose tune names an unknown instrument fails it with status 2, naming the file.
TEST(LevelMusicCheckTest, CheckFailsALevelWhoseTuneNamesAnUnknownInstrument) {
    const auto dir = ember::test::TempDir();
    const auto file = (dir / "level.json").string();
    std::ofstream(file) << Tune(R"("_instruments": ["chime"], "_patterns": ["C5 . E5"])");
    const auto r = ember::test::RunProcess(EMBERLANE_BIN, {"check", file});
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err + r.out, ::testing::HasSubstr(file + ": object \"Music\", LevelMusic, _instruments/0: instrument: "
                                                           "unknown sound \"chime\""));
    std::filesystem::remove_all(dir);
}

} // namespace
