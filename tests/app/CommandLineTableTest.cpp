// Every command's options against what a careless user or an attacker gives them:
// missing, empty, huge, negative, NaN, repeated and conflicting values, and as paths
// folders, FIFOs, devices, unreadable files and folders, symlink loops, overlong and
// non-UTF-8 names. Each row either succeeds (valid input) or fails with status 2 and
// one line naming the problem; none may hang, abort or report success after a failed
// write. Pipes and devices are refused by construction (a non-blocking open and a
// look at what was opened), so a hang would be a fault; the test's time limit in ctest
// only turns one into a failure.
#include "support/Process.hpp"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kBin = EMBERLANE_BIN;
const std::string kTiny = std::string(EMBERLANE_TEST_DATA) + "/scenes/swipe_input.json";

// The world the rows' paths point into; "@name" in a row is replaced by its path.
class World {
public:
    World() {
        root_ = ember::test::TempDir();
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        const auto put = [&](const std::string& key, const fs::path& path) { paths_[key] = path.string(); };
        put("missing", root_ / "missing.json");
        put("nodir", root_ / "no" / "such" / "out.txt");
        put("folder", root_ / "folder");
        fs::create_directory(root_ / "folder");
        put("fifo", root_ / "fifo");
        ::mkfifo((root_ / "fifo").c_str(), 0666);
        put("zero", "/dev/zero");
        put("full", "/dev/full");
        put("null", "/dev/null");
        put("zerolink", root_ / "zero-link");
        fs::create_symlink("/dev/zero", root_ / "zero-link");
        put("loop", root_ / "loop");
        fs::create_symlink("loop", root_ / "loop");
        put("long", root_ / std::string(300, 'a'));
        put("script", root_ / "script.txt");
        std::ofstream(root_ / "script.txt") << "0.05 swipe right\n";
        // Mode 000: only a process that is not root is kept out.
        put("secret", root_ / "secret.txt");
        std::ofstream(root_ / "secret.txt") << "0.05 swipe right\n";
        fs::permissions(root_ / "secret.txt", fs::perms::none);
        fs::create_directory(root_ / "closed");
        put("closed", root_ / "closed");
        put("closedfile", root_ / "closed" / "in.json");
        fs::copy_file(kTiny, root_ / "closed" / "in.json");
        fs::permissions(root_ / "closed", fs::perms::none);
        // Names that are not UTF-8: a valid scene, a valid script, a folder, a new file.
        put("oddscene", root_ / "sc\xff\xfe.json");
        fs::copy_file(kTiny, root_ / "sc\xff\xfe.json");
        put("oddscript", root_ / "in\xff.txt");
        std::ofstream(root_ / "in\xff.txt") << "0.05 swipe left\n";
        put("oddfolder", root_ / "as\xff");
        fs::create_directory(root_ / "as\xff");
        put("oddnew", root_ / "new\xff.txt");
        put("new", root_ / "new.txt");
        put("tiny", kTiny);
    }
    ~World() {
        std::error_code ec;
        fs::permissions(root_ / "closed", fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    std::string Expand(const std::string& token) const {
        if (token.empty() || token[0] != '@') return token;
        return paths_.at(token.substr(1));
    }

private:
    fs::path root_;
    std::map<std::string, std::string> paths_;
};

struct Row {
    std::string name;
    std::vector<std::string> args; // "@key" tokens are paths of the world
    int status = 2;
    std::string text;  // for a failure: what its one line must say ("@key" for the path)
    bool asNobody = false;
};

// What each kind of bad path must be refused with, and whether it needs a process that
// permission bits apply to.
struct PathKind {
    const char* key;
    const char* says; // empty: the path is valid for this option
    bool asNobody = false;
};

std::vector<Row> InputRows() {
    std::vector<Row> rows;
    // Input files, read whole: a scene, an input script.
    const std::vector<PathKind> bad{
        {"missing", "No such file"},        {"folder", "a folder, not a regular file"},
        {"fifo", "a FIFO, not a regular file"}, {"zero", "a character device"},
        {"zerolink", "a character device"}, {"loop", "symbolic links"},
        {"long", "File name too long"},     {"closedfile", "Permission denied", true},
    };
    struct Input {
        std::string name;
        std::vector<std::string> before, after;
        std::string valid; // a valid path of this kind with an odd name
        int validStatus;
    };
    const std::vector<Input> inputs{
        {"sim_scene", {"sim", "--seconds", "0.1", "--scene"}, {}, "@oddscene", 0},
        {"sim_input", {"sim", "--scene", kTiny, "--seconds", "0.1", "--input"}, {}, "@oddscript", 0},
        {"check_file", {"check"}, {}, "@oddscene", 0},
        {"autoplay_scene", {"autoplay", "--seconds", "1", "--scene"}, {}, "@oddscene", 1},
        {"sim_replay", {"sim", "--replay"}, {}, "", 0},
        {"play_input", {"play", "--input"}, {}, "", 0},
    };
    for (const Input& in : inputs) {
        for (const PathKind& k : bad) {
            Row r{in.name + "_" + k.key, in.before, 2, k.says, k.asNobody};
            r.args.push_back(std::string("@") + k.key);
            rows.push_back(r);
        }
        if (in.name == "sim_input" || in.name == "play_input") {
            Row r{in.name + "_secret", in.before, 2, "Permission denied", true};
            r.args.push_back("@secret");
            rows.push_back(r);
        }
        if (!in.valid.empty()) {
            Row r{in.name + "_odd_name", in.before, in.validStatus, "", false};
            r.args.push_back(in.valid);
            rows.push_back(r);
        }
        Row empty{in.name + "_empty", in.before, 2,
                  in.name == "check_file" ? "a scene file name is empty" : "needs a value, got an empty one"};
        empty.args.push_back("");
        rows.push_back(empty);
    }
    // Asset folders: everything in them goes through the same reader.
    const std::vector<PathKind> assetKinds{
        {"missing", "no asset folder there"}, {"fifo", "not a folder"},      {"zero", "not a folder"},
        {"loop", "symbolic links"},           {"long", "File name too long"}, {"closed", "Permission denied", true},
        {"folder", ""},                        {"oddfolder", ""},
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> assetUsers{
        {"sim_assets", {"sim", "--scene", kTiny, "--seconds", "0.1", "--assets"}},
        {"check_assets", {"check", kTiny, "--assets"}},
        {"autoplay_assets", {"autoplay", "--scene", kTiny, "--seconds", "1", "--assets"}},
        {"check_play_assets", {"check", "--play", "--assets"}},
    };
    for (const auto& [name, before] : assetUsers)
        for (const PathKind& k : assetKinds) {
            Row r{name + "_" + k.key, before, 2, k.says, k.asNobody};
            r.args.push_back(std::string("@") + k.key);
            if (!*k.says) {
                // An empty folder is a valid asset folder for a scene that needs no prefabs;
                // the level report has no build list to play there.
                if (name == "check_play_assets") r.text = "build.json: cannot open the build list";
                else r.status = name == "autoplay_assets" ? 1 : 0;
            }
            // The level report reads the build list straight from the folder.
            if (name == "check_play_assets" && r.text == "no asset folder there") r.text = "No such file";
            if (name == "check_play_assets" && r.text == "not a folder") r.text = "Not a directory";
            rows.push_back(r);
        }
    // The settings folder.
    const std::vector<PathKind> dataKinds{
        {"missing", ""}, {"folder", ""},  {"oddnew", ""}, {"fifo", "not a folder"},
        {"zero", "not a folder"}, {"loop", "symbolic links"}, {"long", "File name too long"},
        {"closed", "Permission denied", true},
    };
    for (const PathKind& k : dataKinds) {
        Row r{std::string("sim_data_") + k.key, {"sim", "--scene", kTiny, "--seconds", "0.1", "--data"}, 2, k.says,
              k.asNobody};
        r.args.push_back(std::string("@") + k.key);
        if (!*k.says) r.status = 0;
        rows.push_back(r);
    }
    return rows;
}

std::vector<Row> OutputRows() {
    std::vector<Row> rows;
    const std::vector<PathKind> kinds{
        {"new", ""},      {"oddnew", ""}, {"null", ""}, {"nodir", "No such file"}, {"folder", "Is a directory"},
        {"fifo", "it is a FIFO that no process reads"}, {"full", "No space left on device"},
        {"loop", "Too many levels of symbolic links"},                    {"long", "File name too long"},
        {"closedfile", "Permission denied", true},     {"secret", "Permission denied", true},
    };
    const std::vector<std::tuple<std::string, std::vector<std::string>, std::string, int>> outputs{
        {"sim_trace", {"sim", "--scene", kTiny, "--seconds", "0.2", "--trace"}, "--trace: cannot write", 0},
        {"autoplay_trace", {"autoplay", "--scene", kTiny, "--seconds", "1", "--trace"}, "--trace: cannot write", 1},
        {"autoplay_script", {"autoplay", "--scene", kTiny, "--seconds", "1", "--script"}, "--script: cannot write", 1},
        {"sim_audio", {"sim", "--scene", kTiny, "--seconds", "0.2", "--audio"}, "--audio: cannot write", 0},
    };
    // A replay is written whole at the end through a temporary file and a rename.
    for (const PathKind& k : std::vector<PathKind>{{"new", ""}, {"null", "not a regular file"}, {"full", "not a regular file"},
                                                  {"fifo", "not a regular file"}, {"folder", "not a regular file"},
                                                  {"nodir", "No such file"}, {"closedfile", "Permission denied", true}}) {
        Row r{std::string("sim_record_") + k.key, {"sim", "--scene", kTiny, "--seconds", "0.2", "--record"}, 2,
              k.says, k.asNobody};
        r.args.push_back(std::string("@") + k.key);
        if (!*k.says) r.status = 0;
        rows.push_back(r);
    }
    for (const auto& [name, before, prefix, okStatus] : outputs)
        for (const PathKind& k : kinds) {
            Row r{name + "_" + k.key, before, 2, *k.says ? prefix + " @" + k.key + " (" + k.says : "", k.asNobody};
            r.args.push_back(std::string("@") + k.key);
            if (!*k.says) r.status = okStatus;
            rows.push_back(r);
        }
    return rows;
}

std::vector<Row> NumberRows() {
    std::vector<Row> rows;
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands{
        {"sim", {"--seed", "--dt", "--seconds", "--start", "--screen"}},
        {"autoplay", {"--level", "--seed", "--dt", "--seconds"}},
        {"play", {"--seed", "--dt", "--frames", "--size", "--start"}},
        {"check_play", {"--seed"}},
    };
    const std::vector<std::pair<const char*, const char*>> values{
        {"huge", "1e30"}, {"overflow", "99999999999999999999999"}, {"negative", "-1"}, {"nan", "nan"},
        {"inf", "inf"},   {"text", "abc"},
    };
    for (const auto& [command, options] : commands) {
        std::vector<std::string> head = command == "check_play" ? std::vector<std::string>{"check", "--play"}
                                                                 : std::vector<std::string>{command};
        for (const std::string& option : options) {
            const std::string id = command + "_" + option.substr(2);
            for (const auto& [what, value] : values) {
                Row r{id + "_" + what, head, 2, option + ": expected"};
                r.args.push_back(option);
                r.args.push_back(value);
                rows.push_back(r);
            }
            Row last{id + "_no_value", head, 2, option + ": needs a value"};
            last.args.push_back(option);
            rows.push_back(last);
        }
        Row twice{command + "_seed_twice", head, 2, "--seed: given twice"};
        for (const char* a : {"--seed", "1", "--seed", "2"}) twice.args.push_back(a);
        rows.push_back(twice);
        Row unknown{command + "_unknown", head, 2, "unknown option \"--bogus\""};
        unknown.args.push_back("--bogus");
        rows.push_back(unknown);
    }
    rows.push_back({"check_assets_twice", {"check", "--assets", "@folder", "--assets", "@folder"}, 2,
                    "--assets: given twice"});
    rows.push_back({"check_unknown", {"check", "--bogus"}, 2, "unknown option \"--bogus\""});
    rows.push_back({"sim_scene_and_start", {"sim", "--scene", kTiny, "--start", "1"}, 2, "--scene and --start"});
    rows.push_back({"sim_data_and_memory", {"sim", "--scene", kTiny, "--data", "@folder", "--memory-settings"}, 2,
                    "--data and --memory-settings"});
    rows.push_back({"autoplay_scene_and_level", {"autoplay", "--scene", kTiny, "--level", "2"}, 2, "--scene and --level"});
    rows.push_back({"play_scene_and_start", {"play", "--scene", kTiny, "--start", "1"}, 2, "--scene and --start"});
    rows.push_back({"sim_watch_twice", {"sim", "--scene", kTiny, "--seconds", "0.1", "--trace", "@null", "--watch",
                                        "Input:active", "--watch", "Start:position"}, 0, ""});
    rows.push_back({"unknown_command", {"bounce"}, 2, "unknown command \"bounce\""});
    return rows;
}

std::vector<Row> AllRows() {
    std::vector<Row> rows = InputRows();
    for (auto* more : {&OutputRows, &NumberRows})
        for (Row& r : more()) rows.push_back(std::move(r));
#ifndef EMBERLANE_HAS_WINDOW
    // A build without a window refuses `play` before it reads any option.
    std::erase_if(rows, [](const Row& r) { return r.args[0] == "play"; });
#endif
    return rows;
}

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name << ":";
    for (const std::string& a : row.args) *os << " " << a;
}

class CommandLineTable : public ::testing::TestWithParam<Row> {};

TEST_P(CommandLineTable, SucceedsOrFailsWithOneLineAndStatus2) {
    const World world;
    const Row& row = GetParam();
    std::vector<std::string> args;
    for (const std::string& a : row.args) args.push_back(world.Expand(a));
    const auto r = row.asNobody ? ember::test::RunProcessAsNobody(kBin, args) : ember::test::RunProcess(kBin, args);
    ASSERT_EQ(r.status, row.status) << r.err;
    if (row.text.empty()) return;
    std::string text = row.text;
    if (const auto at = text.find('@'); at != std::string::npos) {
        const auto end = text.find(' ', at);
        text.replace(at, end - at, world.Expand(text.substr(at, end - at)));
    }
    EXPECT_THAT(r.err, HasSubstr(text));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Rows, CommandLineTable, ::testing::ValuesIn(AllRows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return row.param.name; });

// Standard output is an output too: a trace or a script sent there and lost is a failure.
TEST(CommandLineStandardOutput, AFullStandardOutputIsStatus2AndOneLine) {
    for (const std::string& command : {"sim --scene " + kTiny + " --seconds 0.2 --trace -",
                                      "autoplay --scene " + kTiny + " --seconds 1 --script -", std::string("sim --help")}) {
        const auto r = ember::test::RunProcess("/bin/sh", {"-c", "exec " + kBin + " " + command + " > /dev/full"});
        EXPECT_EQ(r.status, 2) << command << ": " << r.err;
        EXPECT_THAT(r.err, HasSubstr("cannot write standard output (No space left on device)")) << command;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// The table is what the closing line says it is: every command is in it.
TEST(CommandLineTableSize, CoversEveryCommand) {
    const std::vector<Row> rows = AllRows();
#ifdef EMBERLANE_HAS_WINDOW
    for (const char* command : {"sim", "play", "check", "autoplay"})
#else
    for (const char* command : {"sim", "check", "autoplay"})
#endif
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.args[0] == command; })) << command;
    EXPECT_GE(rows.size(), 200u);
}

} // namespace
