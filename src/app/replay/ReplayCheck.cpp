/*
 * Decides whether a recorded run can be played here, by the build id first and then by content
 * hashes. ContentFiles lists the JSON files a run depends on and HashFile reduces each to 32 bits.
 * HashContent, which produces such a list, and ReplayMismatch, which tests a recorded one, both go
 * through these two, so labels and hashes come out alike on both sides. Files are paired by the
 * hash of their label, not by position.
 */
#include "app/replay/ReplayCheck.hpp"

#include "app/replay/ByteCoding.hpp"
#include "engine/platform/GuardedFile.hpp"
#include "engine/scene/BuildList.hpp"
#include "engine/scene/JsonDocument.hpp"
#include "engine/scene/SceneError.hpp"

#include <emberlane/BuildId.hpp>

#include <algorithm>
#include <filesystem>

namespace emberlane {

namespace {

namespace fs = std::filesystem;

struct NamedFile {
    std::string label; // as the replay names it: the path inside the asset folder
    fs::path path;
};

// A missing or unreadable folder gives an empty list rather than an exception, because each file
// system call reports through ec.
std::vector<fs::path> JsonFilesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") out.push_back(it->path());
    // Directory order is unspecified; sorting gives the same list order on every machine.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<NamedFile> ContentFiles(const std::string& assets, const std::optional<std::string>& scene) {
    std::vector<NamedFile> files;
    const fs::path root(assets);
    for (const fs::path& p : JsonFilesIn(root)) files.push_back({p.filename().generic_string(), p});
    for (const fs::path& p : JsonFilesIn(root / "prefabs")) files.push_back({"prefabs/" + p.filename().generic_string(), p});
    if (scene) {
        // The prefix keeps a scene file run directly apart from an asset of the same name:
        // levels/a.json becomes scene:a.json, next to a plain a.json.
        files.push_back({"scene:" + fs::path(*scene).filename().generic_string(), *scene});
    } else if (fs::exists(root / "build.json")) {
        try {
            const ember::BuildList list = ember::BuildList::Load((root / "build.json").string());
            for (int i = 0; i < list.Count(); ++i) {
                const fs::path p(list.PathOf(i));
                std::string label = p.lexically_relative(root).generic_string();
                // Scenes in the asset folder itself were already listed above, and a build list
                // may name a scene twice. With root /assets, /assets/a.json gives the known label
                // a.json and is skipped, while /assets/levels/b.json gives levels/b.json and is
                // added.
                const bool seen = std::any_of(files.begin(), files.end(), [&](const NamedFile& f) { return f.label == label; });
                if (!seen) files.push_back({std::move(label), p});
            }
        } catch (const ember::SceneError&) {
            // A bad build list still counts by its own content above; the run reports it.
        }
    }
    return files;
}

// The content as the game reads it: JSON by value (key order, spacing and how a
// number is written do not count), any other file by its bytes.
void HashJson(const nlohmann::json& j, uint64_t& h) {
    // Each call continues from the running hash, so the order in which values are fed is part of
    // the result.
    const auto add = [&](const void* p, std::size_t n) { h = Fnv1a64(p, n, h); };
    // The type goes in first, so that false, null and an empty string differ. All number types
    // share one tag and are hashed as double, which makes 1 and 1.0 equal.
    const uint8_t type = static_cast<uint8_t>(j.is_number() ? nlohmann::json::value_t::number_float : j.type());
    add(&type, 1);
    if (j.is_number()) {
        double d = j.get<double>();
        if (d == 0) d = 0; // -0 is written as 0 by the page's minifier
        add(&d, sizeof d);
    } else if (j.is_boolean()) {
        const uint8_t b = j.get<bool>();
        add(&b, 1);
    } else if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        // The length in front marks where a string ends: ["ab","c"] and ["a","bc"] hash
        // differently. It is widened to uint64_t so that 32-bit and 64-bit builds feed the same
        // bytes.
        const uint64_t n = s.size();
        add(&n, sizeof n);
        add(s.data(), s.size());
    } else if (j.is_array() || j.is_object()) {
        const uint64_t n = j.size();
        add(&n, sizeof n);
        // nlohmann::json keeps object keys sorted, so this walk does not depend on their order in
        // the file. Array order does count.
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (j.is_object()) {
                const uint64_t k = it.key().size();
                add(&k, sizeof k);
                add(it.key().data(), it.key().size());
            }
            HashJson(*it, h);
        }
    }
}

uint32_t HashFile(const fs::path& path) {
    const ember::FileRead read = ember::ReadGuardedFile(ember::FileKind::Scene, path);
    if (!read.Ok()) return 0; // unreadable: differs from any readable file's hash in practice
    const std::string& bytes = read.text;
    uint64_t h = 0xcbf29ce484222325ULL;
    try {
        HashJson(ember::ParseJsonDocument(bytes, path.string()), h);
    } catch (const ember::SceneError&) {
        // Text that does not parse is hashed as raw bytes, so here even a change of spacing shows.
        h = Fnv1a64(bytes.data(), bytes.size());
    }
    // Folds the upper half into the lower, so all 64 bits affect the result: 0x0000000100000003
    // gives 3 ^ 1 = 2.
    return static_cast<uint32_t>(h ^ (h >> 32));
}

} // namespace

const char* BuildId() { return EMBERLANE_BUILD_ID; }

std::vector<ReplayContentFile> HashContent(const std::string& assets, const std::optional<std::string>& scene) {
    std::vector<ReplayContentFile> out;
    for (const NamedFile& f : ContentFiles(assets, scene)) out.push_back({Fnv1a32(f.label), HashFile(f.path)});
    return out;
}

// Stops at the first difference. The replay's own scene picks the file list, so the labels are
// built as they were for the recording.
std::optional<std::string> ReplayMismatch(const Replay& replay, const std::string& assets) {
    if (replay.buildId != BuildId())
        return "recorded on build " + replay.buildId + ", this is build " + std::string(BuildId());
    const std::vector<NamedFile> files = ContentFiles(assets, replay.scene);
    for (const ReplayContentFile& recorded : replay.content) {
        const auto it = std::find_if(files.begin(), files.end(),
                                     [&](const NamedFile& f) { return Fnv1a32(f.label) == recorded.name; });
        if (it == files.end())
            return "played on level content with a file that " + assets + " no longer has (removed or renamed)";
        if (HashFile(it->path) != recorded.content)
            return "played on other level content: " + it->label + " has changed since";
    }
    return std::nullopt;
}

} // namespace emberlane
