/*
 * Loads scenes through a real session and reports what is wrong with them, one line per problem,
 * for the check command. RunCheck reads the options, hands the files to CheckScenes or
 * CheckLayout, prints the result and turns it into an exit status. CheckScenes gathers what the
 * loader throws, and for scenes that do load it goes on to buttons, materials and scene needs.
 * Problems in prefabs are merged across scenes, which takes a second pass once all scenes are
 * done. ListComponentFields stands apart: it needs no scene, only the component registry.
 */
#include "app/core/LevelChecker.hpp"

#include "app/core/CommandLine.hpp"
#include "app/core/GameSession.hpp"
#include "app/core/LayoutCheck.hpp"
#include "app/core/SceneNeedsCheck.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "engine/render/MaterialLibrary.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/SceneError.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Button.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace emberlane {

namespace {

// Input at rest: Sample changes nothing, so the pointer keeps its initial state, and no key is
// ever down. The session must be given an input source even though no step is run here.
struct QuietInput final : ember::InputSource {
    ember::PointerState pointer;
    void Sample(double) override {}
    const ember::PointerState& Pointer() const override { return pointer; }
    bool KeyDown(ember::Key) const override { return false; }
};

} // namespace

std::vector<std::string> CheckScenes(const std::string& assets, const std::vector<std::string>& files) {
    std::vector<std::string> problems;
    ember::MemorySettingsStore settings;
    ember::Log log;
    ember::RecordingAnalytics analytics;
    ember::RecordingHaptics haptics;
    QuietInput input;
    std::unique_ptr<GameSession> session;
    try {
        session = std::make_unique<GameSession>(ember::EngineServices{settings, log, analytics, haptics, input}, 1, assets);
    } catch (const ember::SceneError& e) {
        // Every scene loads through the session, so when it cannot be made its one problem is the
        // whole result.
        problems.push_back(e.what());
        return problems;
    }
    std::vector<std::string> targets = files;
    // Files named by the caller replace the build list; they do not add to it.
    if (targets.empty()) {
        const auto& build = session->Engine().GetBuildList();
        for (int i = 0; i < build.Count(); ++i) targets.push_back(build.PathOf(i));
    }
    // Reached only when the caller named no file and the build list is empty too. Without this
    // line, a check that looked at nothing would count as a success.
    if (targets.empty()) problems.push_back(assets + "/build.json: no scenes to check");
    // Pairs the full text of a prefab problem with the scenes that ran into it. A vector keeps the
    // order, and the lookup is a plain search.
    std::vector<std::pair<std::string, std::vector<std::string>>> prefabProblems; // in the order found
    for (const std::string& file : targets) {
        ember::SceneLoader loader(session->Engine().ActiveScene(), assets);
        loader.KeepFieldPlaces(true);
        try {
            // When this throws, the checks below are skipped for this scene and the loop goes on
            // with the next one.
            ember::LoadedScene loaded = loader.LoadFile(file);
            for (const auto& object : loaded.objects)
                for (const auto& c : object->Components()) {
                    if (auto* b = dynamic_cast<ember::Button*>(c.get()))
                        if (auto problem = b->Check())
                            problems.push_back(file + ": object \"" + object->Path() + "\", Button: " + *problem);
                    // Each material entry is checked by itself, so an unknown name used in two
                    // entries of one renderer is reported twice.
                    if (auto* r = dynamic_cast<ember::MeshRenderer*>(c.get()))
                        for (const std::string& m : r->Materials())
                            if (auto problem = ember::MaterialLibrary::Global().Check(m))
                                problems.push_back(file + ": object \"" + object->Path() + "\", MeshRenderer: " + *problem);
                }
            // These checks look at the scene as a whole, so they run once, after the loop over its
            // objects.
            for (std::string& p : CheckSceneNeeds(file, loaded, session->Engine().GetBuildList()))
                problems.push_back(std::move(p));
        } catch (const ember::SceneError& e) {
            for (const std::string& p : e.Problems()) {
                // A problem in a prefab is the prefab's: said once, with the scenes using it.
                if (p.rfind("prefabs/", 0) != 0) {
                    // Searching backwards from position 0 can match only at the very start, so the
                    // test above asks whether the text begins with the prefab folder. Other
                    // problems are kept every time they occur.
                    problems.push_back(p);
                    continue;
                }
                // Compares the whole text, so two different problems in the same prefab stay two
                // entries.
                auto shared = std::find_if(prefabProblems.begin(), prefabProblems.end(),
                                           [&](const auto& entry) { return entry.first == p; });
                if (shared == prefabProblems.end()) {
                    prefabProblems.emplace_back(p, std::vector<std::string>{});
                    // Adding an entry may move the vector's storage, so the iterator has to be
                    // taken anew.
                    shared = prefabProblems.end() - 1;
                    problems.push_back(p);
                }
                // A scene can meet the same prefab problem more than once, but it is to be named
                // once in the list.
                if (std::find(shared->second.begin(), shared->second.end(), file) == shared->second.end())
                    shared->second.push_back(file);
            }
        }
    }
    // Runs after all scenes, when the lists of users are complete. Each problem text went into the
    // result unchanged and once, so the search below finds the line to extend.
    for (const auto& [problem, users] : prefabProblems) {
        // With one user the line stays as it is. With a.json and b.json it ends in "(used by
        // a.json, b.json)".
        if (users.size() < 2) continue;
        std::string list;
        for (const std::string& u : users) list += (list.empty() ? "" : ", ") + u;
        *std::find(problems.begin(), problems.end(), problem) += " (used by " + list + ")";
    }
    return problems;
}

namespace {

// Lists each component's serialized fields from the same declaration the loader reads.
class FieldLister final : public ember::FieldVisitor {
public:
    std::string out;
    void Visit(std::string_view name, ember::FieldRef field) override {
        out += "  " + std::string(name) + ": " + Kind(field) + "\n";
    }

private:
    static std::string Kind(const ember::FieldRef& f) {
        // One overload for each kind of field. The visit needs a match for every alternative, so a
        // kind added to FieldRef does not compile until it is named here.
        struct Namer {
            std::string operator()(float*) const { return "number"; }
            std::string operator()(int32_t*) const { return "whole number"; }
            std::string operator()(bool*) const { return "true/false"; }
            std::string operator()(std::string*) const { return "text"; }
            std::string operator()(ember::Vec3*) const { return "[x, y, z]"; }
            std::string operator()(ember::Color*) const { return "colour"; }
            std::string operator()(ember::AnimationCurve*) const { return "curve"; }
            std::string operator()(std::vector<float>*) const { return "list of numbers"; }
            std::string operator()(std::vector<ember::Color>*) const { return "list of colours"; }
            std::string operator()(std::vector<std::string>*) const { return "list of texts"; }
            std::string operator()(const ember::EnumSlot& e) const {
                // The allowed names follow, each after a space: Left and Right give "one of Left
                // Right".
                std::string s = "one of";
                for (auto n : e.names) {
                    s += ' ';
                    s += n;
                }
                return s;
            }
            std::string operator()(const ember::EnumListSlot& e) const {
                std::string s = "list of";
                for (auto n : e.names) {
                    s += ' ';
                    s += n;
                }
                return s;
            }
            // A scene file writes a reference as an object's path; the type name says which
            // component that object must have.
            std::string operator()(const ember::RefSlot& r) const { return "path of an object with " + std::string(r.typeName); }
            std::string operator()(const ember::RefListSlot& r) const {
                return "list of paths of objects with " + std::string(r.typeName);
            }
        };
        return std::visit(Namer{}, f);
    }
};

} // namespace

std::string ListComponentFields() {
    std::string out;
    for (const std::string& name : ember::ComponentRegistry::Instance().Names()) {
        // The component is made from its name alone, outside any scene, so VisitFields has to work
        // without a game object.
        auto c = ember::ComponentRegistry::Instance().Create(name);
        FieldLister lister;
        c->VisitFields(lister);
        // A component that visits nothing still gets a line, so its name does not stand there
        // without explanation.
        out += name + "\n" + (lister.out.empty() ? std::string("  (no fields)\n") : lister.out);
    }
    return out;
}

int RunCheck(const std::vector<std::string>& args, const std::string& assets) {
    std::vector<std::string> files;
    std::string root = assets;
    bool layout = false;
    try {
        // Help wins wherever it stands, also after the level report's own options.
        const bool help = std::find(args.begin(), args.end(), "--help") != args.end() ||
                          std::find(args.begin(), args.end(), "-h") != args.end();
        // The arguments are replaced by the help option alone, so a faulty option standing before
        // it cannot raise an error first.
        OptionReader r(help ? std::vector<std::string>{"--help"} : args, "emberlane check");
        while (r.Next()) {
            if (r.Is("--help") || r.Is("-h")) {
                std::puts("emberlane check [--assets DIR] [--layout] [SCENE...]\n"
                          "emberlane check --play [--markdown] [--seed N] [--assets DIR]\n\n"
                          "Loads each scene (default: every scene of the build list) with its prefabs and\n"
                          "reports every problem, one line each. Exit status 0 when all load cleanly, 2 otherwise.\n"
                          "  --assets DIR   asset folder (default: the game's own; also EMBERLANE_ASSETS)\n"
                          "  --layout       lay out every label on phone screens from 320x568 to 430x932 and\n"
                          "                 list each one that overflows its rectangle, its parent or the safe\n"
                          "                 area (scene, screen and object path); exit status 2 when one does\n"
                          "  --components   list every component with the fields a scene file may set\n"
                          "  --play         play every level of the build list with the autopilot and without\n"
                          "                 swipes and print the level report; status 2 when the autopilot\n"
                          "                 cannot win a level or the run without swipes can\n"
                          "  --markdown     with --play: the report as the table of docs/levels.md\n"
                          "  --seed N       with --play: the seed of both runs (default 1)");
                return 0;
            }
            // Acts as soon as it is reached: options after it are not read, while a bad one before
            // it has already failed.
            if (r.Is("--components")) {
                std::fputs(ListComponentFields().c_str(), stdout);
                return 0;
            }
            // A repeated --assets overrides the earlier one. The empty name is refused before its
            // first character is looked at, and a single dash counts as a file name because only
            // longer names are treated as options.
            if (r.Is("--assets")) root = r.Value();
            else if (r.Is("--layout")) layout = true;
            else if (r.Name().empty()) throw std::invalid_argument("a scene file name is empty");
            else if (r.Name().size() > 1 && r.Name()[0] == '-') r.Unknown();
            else files.push_back(r.Name());
        }
    } catch (const std::invalid_argument& e) {
        // A mistake in the arguments gives the same status as a problem found, 2, and nothing is
        // loaded.
        std::fprintf(stderr, "emberlane check: %s\n", e.what());
        return 2;
    }
    // Layout problems come on top of load problems: a scene that does not load has no layout.
    const auto problems = layout ? CheckLayout(root, files) : CheckScenes(root, files);
    // Problems go to the error stream and the success line to standard output, so a caller can
    // tell them apart.
    for (const auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    if (problems.empty()) std::printf(layout ? "every label fits on every phone screen\n" : "all scenes load cleanly\n");
    return problems.empty() ? 0 : 2;
}

} // namespace emberlane
