/*
 * Turns the fuzzer's bytes into text and runs it through one reader per function, two in the case
 * of the command-line options. Where a reader has its own refusal exception, that type alone is
 * caught and dropped; anything else escapes and ends the process, which is how a fault shows. Each
 * call builds its own objects, so a failing input can be replayed alone.
 */
#include "fuzz/FuzzTargets.hpp"

#include "app/core/SimOptions.hpp"
#include "app/core/TraceWatch.hpp"
#include "app/desktop/PlayOptions.hpp"
#include "engine/audio/SoundBank.hpp"
#include "engine/platform/FileSettingsStore.hpp"
#include "engine/render/MaterialLibrary.hpp"
#include "engine/scene/BuildList.hpp"
#include "engine/scene/SceneError.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace emberlane::fuzz {

namespace {

std::string Text(const uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

} // namespace

// Nothing is caught here, so unreadable settings text must be handled without an exception.
void ReadSettingsFile(const uint8_t* data, std::size_t size) {
    ember::FileSettingsStore::Map values;
    (void)ember::ParseSettingsText(Text(data, size), values);
}

void ReadBuildList(const uint8_t* data, std::size_t size) {
    try {
        const ember::BuildList list = ember::BuildList::Parse(Text(data, size), "fuzz/build.json");
        // Goes one index past each end: with two entries, i takes -1, 0, 1 and 2.
        for (int i = -1; i <= list.Count(); ++i) (void)list.PathOf(i), (void)list.RelativePathOf(i);
        (void)list.DescribeIndexes();
    } catch (const ember::SceneError&) {
    }
}

void ReadMaterials(const uint8_t* data, std::size_t size) {
    // A library of its own: the process-wide one belongs to the game.
    ember::MaterialLibrary library;
    try {
        library.LoadText(Text(data, size), "fuzz/materials.json");
        for (const std::string& name : library.Names()) (void)library.Get(name);
    } catch (const ember::SceneError&) {
    }
}

void ReadSoundRecipes(const uint8_t* data, std::size_t size) {
    ember::audio::SoundBank bank;
    try {
        bank.LoadText(Text(data, size), "fuzz/sounds.json");
    } catch (const ember::SceneError&) {
    }
}

void ReadWatchSpec(const uint8_t* data, std::size_t size) {
    try {
        (void)ParseWatch(Text(data, size));
    } catch (const std::invalid_argument&) {
    }
}

// Empty lines in the middle become empty arguments, but a final newline adds none: "a\n\nb\n"
// gives "a", "" and "b".
void ReadOptions(const uint8_t* data, std::size_t size) {
    // One argument a line, as a shell would hand them over; both front ends that take
    // options without acting on them read the same arguments.
    std::vector<std::string> args;
    std::string arg;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            args.push_back(std::move(arg));
            // A moved-from string has unspecified contents, so it is cleared before the next line
            // is gathered.
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    if (!arg.empty()) args.push_back(std::move(arg));
    try {
        (void)ParseSimOptions(args, "assets");
    } catch (const std::invalid_argument&) {
    }
    // A try block of its own, so a refusal by the first parser does not keep the second from
    // running.
    try {
        (void)ParsePlayOptions(args, "assets");
    } catch (const std::invalid_argument&) {
    }
}

} // namespace emberlane::fuzz
