// Every command the README, docs/ and the --help texts give is run here, so a doc
// cannot go stale unnoticed. From each page it takes the commands of its fenced blocks
// (a line that starts like a command, with `\` continuations; the lines after it up to
// the next command are what it prints) and the inline `build/debug/emberlane ...`
// spans, and runs them in order, in a fresh folder that holds a copy of the assets and
// docs (so a page's own steps, such as adding a level, change only the copy) and
// `build/debug/emberlane`, the binary under test. A command must exit with status 0, and
// the lines the page shows after it must appear in what it printed, in that order.
//
// Not run, each for the reason in kSkipped: what needs a display, root, the web build or
// a server, the builds themselves and the long runs. A command that no rule knows fails
// the test, so a new kind of command gets a rule (a way to run it or a reason not to).
//
// From each --help it runs the `Example:` fragments and checks that every option the
// text lists is one the command reads.
#include "support/Process.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(EMBERLANE_ASSETS).parent_path();
const std::string kBin = "build/debug/emberlane";

struct Skip {
    const char* prefix; // the command as the page writes it
    const char* reason;
};
// First match wins; a command that starts with `build/debug/emberlane` and matches none
// of these is run.
const Skip kSkipped[] = {
    {"./scripts/setup.sh", "installs Debian packages (needs root and the network)"},
    {"./scripts/play.sh", "opens the game window"},
    {"scripts/play.sh", "opens the game window"},
    {"./scripts/test.sh", "runs every test, this one among them"},
    {"build/debug/emberlane play --help", ""}, // run: prints and exits
    {"build/debug/emberlane play", "opens the game window"},
    {"build/debug/emberlane check --play", "plays every level twice; scripts/test.sh runs it against docs/levels.md"},
    {"cmake ", "a build"},
    {"web/", "the web build and its server"},
    {"node ", "needs the web build and Chromium"},
    {"scripts/bench-table.sh", "a long benchmark run on the release build"},
    {"scripts/fuzz.sh", "minutes of fuzzing on the fuzz build"},
};

// The page's commands are run only from these beginnings; anything else needs a rule.
bool Runnable(const std::string& command) {
    for (const char* p : {"build/debug/emberlane ", "cp assets/", "sed -i "})
        if (command.rfind(p, 0) == 0) return true;
    return command == kBin;
}

const char* SkipReason(const std::string& command) {
    for (const Skip& s : kSkipped)
        if (command.rfind(s.prefix, 0) == 0) return *s.reason ? s.reason : nullptr;
    return nullptr;
}

bool LooksLikeCommand(const std::string& line) {
    for (const char* p : {"build/", "./scripts/", "scripts/", "cmake ", "cp ", "sed ", "web/", "node ", "emberlane "})
        if (line.rfind(p, 0) == 0) return true;
    return false;
}

// A usage pattern rather than a command: it has a placeholder (FILE, N, [SECONDS], SCENE...).
bool HasPlaceholder(const std::string& command) {
    static const std::regex placeholder(R"((^|\s)\[?[A-Z][A-Z_]*(\.\.\.)?\]?(\s|$))");
    return std::regex_search(command, placeholder);
}

struct DocCommand {
    int line = 0;
    std::string command;
    std::vector<std::string> shows; // what the page says it prints
};

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") + 1 - b);
}

// A fenced line's command with the page's trailing `# comment` taken off.
std::string WithoutComment(const std::string& line) {
    const auto hash = line.find("   #");
    return Trim(hash == std::string::npos ? line : line.substr(0, hash));
}

std::vector<DocCommand> Extract(const std::string& text) {
    std::vector<DocCommand> out;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    bool fenced = false, skipBlock = false;
    bool blockHasCommand = false; // output lines belong to a command of the same block
    std::string prose; // the current paragraph, for inline spans across lines
    int proseLine = 0;
    const auto inlineSpans = [&] {
        static const std::regex span("`([^`]+)`");
        for (std::sregex_iterator it(prose.begin(), prose.end(), span), end; it != end; ++it) {
            std::string c = std::regex_replace((*it)[1].str(), std::regex(R"(\s+)"), " ");
            if (c.rfind(kBin, 0) == 0 || c.rfind("./scripts/", 0) == 0) out.push_back({proseLine, Trim(c), {}});
        }
        prose.clear();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string t = Trim(lines[i]);
        if (t.rfind("```", 0) == 0) {
            if (!fenced) {
                inlineSpans();
                const std::string lang = t.substr(3);
                skipBlock = !lang.empty() && lang != "sh" && lang != "bash";
                blockHasCommand = false;
            }
            fenced = !fenced;
            continue;
        }
        if (!fenced) {
            if (t.empty()) inlineSpans();
            else {
                if (prose.empty()) proseLine = static_cast<int>(i) + 1;
                prose += " " + t;
            }
            continue;
        }
        if (skipBlock || t.empty()) continue;
        if (LooksLikeCommand(t)) {
            DocCommand c{static_cast<int>(i) + 1, WithoutComment(t), {}};
            while (!c.command.empty() && c.command.back() == '\\' && i + 1 < lines.size()) {
                c.command.pop_back();
                c.command = Trim(c.command) + " " + WithoutComment(lines[++i]);
            }
            out.push_back(std::move(c));
            blockHasCommand = true;
        } else if (blockHasCommand && t[0] != '#') {
            out.back().shows.push_back(t);
        }
    }
    inlineSpans();
    return out;
}

// A fresh folder laid out like the repository: copies of the assets and docs, the test
// data and the binary under test where the pages say they are.
struct Workspace {
    fs::path dir = ember::test::TempDir();
    Workspace() {
        fs::copy(kSource / "assets", dir / "assets", fs::copy_options::recursive);
        fs::copy(kSource / "docs", dir / "docs", fs::copy_options::recursive);
        fs::create_directory_symlink(kSource / "tests", dir / "tests");
        fs::create_directories(dir / "build/debug");
        fs::create_symlink(fs::absolute(EMBERLANE_BIN), dir / "build/debug/emberlane");
        fs::create_directories(dir / "data");
    }
    ~Workspace() { fs::remove_all(dir); }

    ember::test::ProcessResult Run(const std::string& command) const {
        return ember::test::RunProcess("/bin/bash", {"-o", "pipefail", "-c", "cd '" + dir.string() + "' && " + command},
                                       {"EMBERLANE_ASSETS=assets", "EMBERLANE_DATA=" + (dir / "data").string()});
    }
};

// The lines the page shows, each found in the output after the one before.
std::string MissingFrom(const std::string& printed, const std::vector<std::string>& shows) {
    std::vector<std::string> got;
    std::istringstream in(printed);
    for (std::string l; std::getline(in, l);) got.push_back(Trim(l));
    std::size_t at = 0;
    for (const std::string& want : shows) {
        while (at < got.size() && got[at] != want) ++at;
        if (at == got.size()) return want;
        ++at;
    }
    return {};
}

class DocCommandsTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DocCommandsTest, EveryCommandRunsAndPrintsWhatThePageShows) {
    const std::string& page = GetParam();
    const auto commands = Extract(ember::test::ReadText(kSource / page));
    const Workspace ws;
    int ran = 0;
    for (const DocCommand& c : commands) {
        const std::string where = page + ":" + std::to_string(c.line) + ": `" + c.command + "`";
        if (SkipReason(c.command)) continue;
        if (HasPlaceholder(c.command)) continue;
        if (!Runnable(c.command)) {
            ADD_FAILURE() << where << ": no rule runs or skips this command; add one to kSkipped or Runnable";
            continue;
        }
        const auto r = ws.Run(c.command);
        ++ran;
        EXPECT_EQ(r.status, 0) << where << " failed:\n" << r.err;
        const std::string missing = MissingFrom(r.out + r.err, c.shows);
        EXPECT_EQ(missing, "") << where << " did not print this line the page shows (or not in its order):\n  "
                               << missing << "\nIt printed (first 2,000 characters):\n"
                               << (r.out + r.err).substr(0, 2000);
    }
    RecordProperty("commands_run", ran);
}

// The README and every page of docs/, found afresh, so a new page is tested with no
// change here.
std::vector<std::string> Pages() {
    std::vector<std::string> pages{"README.md"};
    for (const auto& e : fs::directory_iterator(kSource / "docs"))
        if (e.path().extension() == ".md") pages.push_back("docs/" + e.path().filename().string());
    std::sort(pages.begin() + 1, pages.end());
    return pages;
}

INSTANTIATE_TEST_SUITE_P(Pages, DocCommandsTest, ::testing::ValuesIn(Pages()), [](const auto& param) {
    std::string name = fs::path(param.param).stem().string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(DocCommandsPagesTest, TheReadmeAndTheDocsPagesAreFound) {
    const auto pages = Pages();
    EXPECT_THAT(pages, ::testing::IsSupersetOf({"README.md", "docs/level-flow.md", "docs/scene-format.md"}));
}

// The --help texts: each runs, each option it lists is one the command reads, and each
// `Example:` works (for sim's --watch: the watched object is found).
TEST(DocCommandsHelpTest, EveryHelpRunsListsOnlyRealOptionsAndItsExamplesWork) {
    const Workspace ws;
    for (const std::string command : {"", "sim", "play", "check", "autoplay"}) {
        const std::string call = kBin + (command.empty() ? "" : " " + command) + " --help";
        const auto help = ws.Run(call);
        // The headless builds (the sanitizer's) have no window, so no play to ask.
        if (command == "play" && help.err.find("this build has no window") != std::string::npos) continue;
        ASSERT_EQ(help.status, 0) << call << ":\n" << help.err;
        ASSERT_FALSE(help.out.empty()) << call;
        if (command.empty()) continue;
        static const std::regex option(R"(^\s{2,}(--[a-z][a-z-]*))");
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (std::regex_search(line, m, option)) {
                // Read before --help, an option the command does not know is refused by name.
                const auto r = ws.Run(kBin + " " + command + " " + m[1].str() + " --help");
                EXPECT_THAT(r.err, ::testing::Not(::testing::HasSubstr("unknown option")))
                    << call << " lists " << m[1] << ", which `emberlane " << command << "` does not read";
            }
            const auto example = line.find("Example: ");
            if (example == std::string::npos) continue;
            const std::string fragment = Trim(line.substr(example + 9));
            ASSERT_EQ(command, "sim") << "an example in " << call << " needs a rule here: " << fragment;
            const auto r = ws.Run(kBin + " sim --seconds 2 --trace - " + fragment + " | grep '\"kind\":\"watch\"'");
            EXPECT_EQ(r.status, 0) << call << ": " << fragment << " gives no watch record\n" << r.err;
            EXPECT_THAT(r.out, ::testing::ContainsRegex(R"("kind":"watch","path":"[^"]+","[a-z])"))
                << call << ": " << fragment << " never finds its object:\n" << r.out;
        }
    }
}

} // namespace
