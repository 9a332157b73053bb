// Every input a fuzz run ever found a fault with is kept under fuzz/regressions/ and
// replayed here, with the shipped files the fuzzers start from, on every test run (the
// sanitizer build turns any memory fault back into a failure).
#include "fuzz/FuzzTargets.hpp"
#include "support/TextFile.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ember::test::ReadText;

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension = "") {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension) &&
            entry.path().filename() != "README.md")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

template <class Body>
int Replay(const std::vector<fs::path>& files, Body body) {
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string bytes = ReadText(file);
        body(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    return static_cast<int>(files.size());
}

const fs::path kFuzz = EMBERLANE_FUZZ_DATA;

TEST(FuzzRegressions, SceneAndPrefabLoadingSurvivesEveryKeptInput) {
    std::vector<fs::path> files = FilesIn(kFuzz / "regressions" / "scene_loading");
    EXPECT_GE(files.size(), 3u) << "the kept reproducers are missing";
    for (const char* seeds : {"scenes", "prefabs"})
        for (const fs::path& f : FilesIn(fs::path(EMBERLANE_ASSETS) / seeds, ".json")) files.push_back(f);
    Replay(files, emberlane::fuzz::LoadSceneAndPrefab);
}

TEST(FuzzRegressions, InputScriptsSurviveEveryKeptInput) {
    std::vector<fs::path> files = FilesIn(kFuzz / "regressions" / "input_script");
    EXPECT_GE(files.size(), 1u) << "the kept reproducers are missing";
    for (const fs::path& f : FilesIn(EMBERLANE_TEST_DATA, ".txt")) files.push_back(f);
    Replay(files, emberlane::fuzz::ParseAndPlayInputScript);
}

// The small readers: each target's hand-written seeds, any kept reproducers and the
// shipped file it reads.
TEST(FuzzRegressions, TheSmallReadersSurviveTheirSeedsAndKeptInputs) {
    struct Target {
        const char* name;
        void (*body)(const uint8_t*, std::size_t);
        const char* shipped; // under assets/, or empty
    };
    const Target targets[] = {
        {"settings_file", emberlane::fuzz::ReadSettingsFile, ""},
        {"build_list", emberlane::fuzz::ReadBuildList, "build.json"},
        {"materials", emberlane::fuzz::ReadMaterials, "materials.json"},
        {"sound_recipes", emberlane::fuzz::ReadSoundRecipes, "sounds.json"},
        {"watch_spec", emberlane::fuzz::ReadWatchSpec, ""},
        {"options", emberlane::fuzz::ReadOptions, ""},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        std::vector<fs::path> files;
        for (const char* folder : {"seeds", "regressions"})
            if (fs::is_directory(kFuzz / folder / t.name))
                for (const fs::path& f : FilesIn(kFuzz / folder / t.name)) files.push_back(f);
        if (*t.shipped) files.push_back(fs::path(EMBERLANE_ASSETS) / t.shipped);
        EXPECT_GE(Replay(files, t.body), 1);
    }
}

} // namespace
