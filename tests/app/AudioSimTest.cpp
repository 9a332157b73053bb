// The run's mix, headless: the autopilot's winning run of level 1 gives a WAV of the
// run's length, sound where the cues fire and digital silence where nothing has sounded
// for a while, the cues in the trace in the order the run meets them, the same samples
// on every run, and a trace that does not change with sound switched off except for the
// mix's checksum. The level's tune plays from the start, sinks under the finish and
// stops with the finishing screen.
#include "support/Process.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace {

const std::string kBin = EMBERLANE_BIN;

struct SimRun {
    std::vector<nlohmann::json> records;
    std::string wav;
};

struct Level1 {
    std::filesystem::path dir = ember::test::TempDir();
    std::vector<std::string> replay; // the sim arguments the autopilot printed

    Level1() {
        const auto script = (dir / "level1.txt").string();
        const auto r = ember::test::RunProcess(kBin, {"autoplay", "--level", "1", "--script", script});
        EXPECT_EQ(r.status, 0) << r.err;
        // "replay: emberlane sim --start 1 --seed 1 --dt ... --seconds ... --memory-settings --input SCRIPT"
        std::istringstream line(r.out.substr(r.out.find("sim ")));
        std::string word;
        while (line >> word && word != "--memory-settings") replay.push_back(word);
        replay.insert(replay.end(), {"--input", script});
    }

    // `longer`: seconds played past the autopilot's run (which ends soon after the win).
    SimRun Sim(const std::string& name, const std::string& settings = "{}", double longer = 0) const {
        const auto data = dir / name;
        std::filesystem::create_directories(data);
        std::ofstream(data / "settings.json") << settings;
        std::vector<std::string> args = replay;
        if (longer > 0)
            for (std::size_t i = 0; i + 1 < args.size(); ++i)
                if (args[i] == "--seconds") args[i + 1] = std::to_string(std::stod(args[i + 1]) + longer);
        const auto trace = (dir / (name + ".jsonl")).string(), wav = (dir / (name + ".wav")).string();
        args.insert(args.end(), {"--data", data.string(), "--trace", trace, "--audio", wav});
        const auto r = ember::test::RunProcess(kBin, args);
        EXPECT_EQ(r.status, 0) << r.err;
        SimRun run;
        std::istringstream lines(ember::test::ReadText(trace));
        for (std::string l; std::getline(lines, l);) run.records.push_back(nlohmann::json::parse(l));
        run.wav = ember::test::ReadText(wav);
        return run;
    }
};

int16_t SampleAt(const std::string& wav, std::size_t i) {
    const auto lo = static_cast<uint8_t>(wav[44 + 2 * i]), hi = static_cast<uint8_t>(wav[45 + 2 * i]);
    return static_cast<int16_t>(lo | (hi << 8));
}

// RMS of both channels over [from, to) seconds, in full-scale units.
double Rms(const std::string& wav, double from, double to) {
    const auto a = static_cast<std::size_t>(from * 48000), b = static_cast<std::size_t>(to * 48000);
    double sum = 0;
    for (std::size_t f = a; f < b; ++f)
        for (std::size_t c = 0; c < 2; ++c) sum += std::pow(SampleAt(wav, 2 * f + c) / 32768.0, 2);
    return std::sqrt(sum / static_cast<double>(2 * (b - a)));
}

TEST(AudioSimTest, TheWinningRunOfLevel1SoundsWhereItsCuesFire) {
    const Level1 level;
    const SimRun run = level.Sim("on", R"({"Music": 0})"); // the tune would fill the silences

    // The WAV is the run: header, then every frame up to the last frame's time.
    ASSERT_GT(run.wav.size(), 44u);
    EXPECT_EQ(run.wav.substr(0, 4), "RIFF");
    EXPECT_EQ(run.wav.substr(8, 8), "WAVEfmt ");
    const auto& last = run.records.back();
    ASSERT_EQ(last["kind"], "audio");
    const auto frames = last["samples"].get<uint64_t>();
    EXPECT_EQ(frames, static_cast<uint64_t>(std::llround(last["time"].get<double>() * 48000)));
    EXPECT_EQ(run.wav.size(), 44 + frames * 4);

    std::vector<std::pair<double, std::string>> cues;
    std::map<std::string, std::size_t> first;
    for (const auto& r : run.records)
        if (r["kind"] == "sound") {
            first.emplace(r["cue"], cues.size());
            cues.emplace_back(r["time"].get<double>(), r["cue"]);
        }
    for (const char* cue : {"feed", "coin", "finish", "tap", "win"}) ASSERT_TRUE(first.count(cue)) << cue;
    // The run is played before the finish, the mini-game's taps after it, the win last.
    EXPECT_LT(first["feed"], first["finish"]);
    EXPECT_LT(first["coin"], first["finish"]);
    EXPECT_LT(first["finish"], first["tap"]);
    EXPECT_LT(first["tap"], first["win"]);

    // Each cue is heard in the 30 ms after it fires (the quiet click at about -50 dBFS),
    // and not before.
    for (const auto& [t, cue] : cues) EXPECT_GT(Rms(run.wav, t, t + 0.03), 0.002) << cue << " at " << t;
    EXPECT_EQ(Rms(run.wav, 0, cues.front().first), 0.0) << "sound before the first cue";
    // Where nothing has sounded for two seconds (the longest phrase is shorter), the
    // mix is digital silence.
    int silentWindows = 0;
    for (std::size_t i = 0; i + 1 < cues.size(); ++i)
        for (double t = cues[i].first + 2.0; t + 0.05 < cues[i + 1].first; t += 0.5) {
            EXPECT_EQ(Rms(run.wav, t, t + 0.05), 0.0) << "at " << t;
            ++silentWindows;
        }
    EXPECT_GT(silentWindows, 3);
}

// The time of the first record of `kind` whose `field` is `value`.
double FirstTime(const SimRun& run, const char* kind, const char* field, const char* value) {
    for (const auto& r : run.records)
        if (r["kind"] == kind && r.contains(field) && r[field] == value) return r["time"].get<double>();
    ADD_FAILURE() << "no " << kind << " record with " << field << " " << value;
    return 0;
}

TEST(AudioSimTest, TheTuneSinksUnderTheFinishAndStopsWithTheFinishingScreen) {
    const Level1 level;
    const SimRun music = level.Sim("music", R"({"Sound": 0})", 6.0); // the tune alone
    const double finish = FirstTime(music, "message", "type", "FINISH_GAME_START");
    const double screen = FirstTime(music, "message", "type", "FINISH_SCREEN_SHOW");
    const double end = music.records.back()["time"].get<double>();
    ASSERT_LT(finish + 5, screen);
    ASSERT_LT(screen + 1, end);

    // Heard from its first step on, through the whole run (no two seconds without it).
    EXPECT_GT(Rms(music.wav, 0.02, 0.1), 0.002) << "the first step, on the first frames";
    for (double t = 0; t + 2 < finish; t += 2) EXPECT_GT(Rms(music.wav, t, t + 2), 0.004) << "at " << t;
    // About 10 dB lower under the finish than before it (whole loops of the tune would
    // compare better, but four seconds already hold a dozen steps).
    const double before = Rms(music.wav, finish - 4, finish), under = Rms(music.wav, finish + 0.2, finish + 4.2);
    EXPECT_LT(under, 0.5 * before);
    EXPECT_GT(under, 0.1 * before) << "ducked, not stopped";
    // Silent from the finishing screen's frame on (a step of the frame after it would
    // sound after 20 ms).
    EXPECT_EQ(Rms(music.wav, screen + 0.02, end), 0.0);
}

TEST(AudioSimTest, TheMixIsTheSameOnEveryRunAndSilenceChangesOnlyItsChecksum) {
    const Level1 level;
    const SimRun a = level.Sim("a"), b = level.Sim("b");
    EXPECT_EQ(a.wav, b.wav);
    EXPECT_EQ(a.records, b.records);

    const SimRun off = level.Sim("off", R"({"Sound": 0, "Music": 0})");
    ASSERT_EQ(off.records.size(), a.records.size());
    for (std::size_t i = 0; i + 1 < a.records.size(); ++i) ASSERT_EQ(off.records[i], a.records[i]) << i;
    EXPECT_NE(off.records.back()["hash"], a.records.back()["hash"]);
    for (std::size_t i = 44; i < off.wav.size(); ++i) ASSERT_EQ(off.wav[i], 0) << "sound off is silent";
}

} // namespace
