// Watched objects in the trace: one record per object in each frame where something
// it was asked for changed, the first one whole, and "found":false while it is absent.
// Tiny scenes in process, then the shipped level through the runner.
#include "app/core/Trace.hpp"
#include "app/core/TraceWatch.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/Transform.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "support/AllocationCounter.hpp"
#include "support/Process.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using ::testing::HasSubstr;
using Json = nlohmann::json;

namespace {

// The tests load this small scene in process, change its objects through their components, and
// compare the watch records the trace writes with exact JSON text; the last level tests run the
// built program instead and read its trace file. In process, a change made before a frame shows in
// that frame's record, and a value that stays the same writes nothing. Watches name objects by
// their path from the root, such as Hud/Label, so renaming an object or component here changes the
// expected records below.
const char* kScene = R"({"objects": [
  { "name": "Hud", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Label", "components": [ { "type": "RectTransform" }, { "type": "Text", "text": "LEVEL 1" } ] },
    { "name": "Bar", "components": [ { "type": "RectTransform" }, { "type": "Slider" } ] },
    { "name": "Cover", "components": [ { "type": "RectTransform" }, { "type": "Image", "color": [0, 0, 0, 1] } ] } ] },
  { "name": "Flame", "position": [0, 1, 2], "components": [ { "type": "Animator", "bools": ["Running"], "triggers": ["Jump"] } ] },
  { "name": "Sparks", "components": [ { "type": "ParticleEffect" } ] },
  { "name": "Rock", "components": [ { "type": "MeshRenderer" } ] }
]})";

// A trace into memory, with the watches given, over a TestEngine's scene.
struct Watched {
    // Declared first so that it is destroyed last: the trace and its probes are built on this
    // engine.
    ember::test::TestEngine t;
    char* buffer = nullptr;
    std::size_t size = 0;
    // Must stay below buffer and size. Members are initialised in declaration order, so if the
    // stream were opened first, the initialisers of those two would then overwrite what
    // open_memstream had stored in them.
    std::FILE* out = open_memstream(&buffer, &size);
    std::unique_ptr<emberlane::Trace> trace;

    // The scene is loaded before the trace and the probes are made, so frame 1 already sees its
    // objects. A watch text that ParseWatch refuses throws out of this constructor.
    explicit Watched(const std::vector<std::string>& watches) {
        t.LoadScene(kScene);
        trace = std::make_unique<emberlane::Trace>(t.Get(), out);
        std::vector<emberlane::WatchSpec> specs;
        for (const auto& w : watches) specs.push_back(emberlane::ParseWatch(w));
        emberlane::AddWatchProbes(*trace, t.Get(), std::move(specs));
    }
    // The order matters: the trace goes while its stream is still open, fclose then writes out
    // what is left, and only after that may the buffer be freed, which open_memstream leaves to
    // its caller.
    ~Watched() {
        trace.reset();
        std::fclose(out);
        std::free(buffer);
    }
    // The engine steps first and the trace closes the frame afterwards, so whatever a test changed
    // before this call is recorded under this frame. The first call is frame 1.
    void Frame() {
        t.Frames(1);
        trace->EndFrame();
    }
    // The watch records so far, without frame and time, each with its frame in front.
    std::vector<std::string> Records() {
        // buffer and size are only up to date after a flush, and later writes may move the buffer,
        // so the text is copied afresh on each call.
        std::fflush(out);
        std::vector<std::string> lines;
        std::istringstream in(std::string(buffer, size));
        for (std::string line; std::getline(in, line);) {
            Json j = Json::parse(line);
            if (j["kind"] != "watch") continue;
            // Read before the key is erased below. The frame goes in front of the text, so a
            // record of frame 2 reads: 2 {"path":...}.
            const auto frame = j["frame"].get<int>();
            j.erase("frame");
            j.erase("time");
            j.erase("kind");
            // dump() writes the keys in alphabetical order, whatever order the trace or the watch
            // used; the expected strings must be sorted the same way.
            lines.push_back(std::to_string(frame) + " " + j.dump());
        }
        return lines;
    }
    ember::GameObject& Object(const char* path) { return t.Object(path); }
};

TEST(TraceWatchTest, EachWatchedValueIsWrittenInTheFramesWhereItChanged) {
    Watched w({"Hud/Label:text,alpha,position,active", "Hud/Bar:value,scale", "Hud/Cover:alpha,rotation",
               "Flame:animator,world"});
    w.Frame();
    w.Object("Hud/Label").GetComponent<ember::Text>()->SetText("LEVEL 2");
    w.Object("Hud/Bar").GetComponent<ember::Slider>()->SetValue(0.25f);
    w.Frame();
    w.Frame(); // nothing changed: no records
    w.Object("Hud/Cover").GetComponent<ember::Image>()->SetAlpha(0.5f);
    // The angle goes in as 90 and is read back as 89.9999924, which the expected text spells out
    // because the records are compared as strings.
    w.Object("Hud/Cover").GetTransform().SetLocalEulerAngles({0, 0, 90});
    w.Object("Hud/Label").GetTransform().SetLocalPosition({3, 0, 0});
    w.Object("Hud/Bar").GetTransform().SetLocalScale({2, 2, 1});
    w.Frame();
    auto* animator = w.Object("Flame").GetComponent<ember::Animator>();
    animator->SetBool("Running", true);
    // A trigger is absent from the first animator record, which lists only the bools. It appears
    // as "set" here and as "reset" once ResetTrigger is called.
    animator->SetTrigger("Jump");
    animator->SetBool("Running", true); // the same value again is no change
    w.Object("Hud/Label").SetActive(false);
    w.Frame();
    animator->ResetTrigger("Jump");
    w.Object("Flame").GetTransform().SetLocalPosition({0, 1, 5});
    w.Frame();
    // ElementsAre checks order and completeness: frames ascend, records within a frame follow the
    // order of the watches, and frame 3 must have none. Each later record holds only the values
    // that changed, so frame 4 gives Label its position without its text.
    EXPECT_THAT(w.Records(),
                ::testing::ElementsAre(
                    R"(1 {"active":true,"alpha":1,"path":"Hud/Label","position":[0,0,0],"text":"LEVEL 1"})",
                    R"(1 {"path":"Hud/Bar","scale":[1,1,1],"value":0})",
                    R"(1 {"alpha":1,"path":"Hud/Cover","rotation":[0,0,0]})",
                    R"(1 {"animator":{"Running":false},"path":"Flame","world":[0,1,2]})",
                    R"(2 {"path":"Hud/Label","text":"LEVEL 2"})", R"(2 {"path":"Hud/Bar","value":0.25})",
                    R"(4 {"path":"Hud/Label","position":[3,0,0]})", R"(4 {"path":"Hud/Bar","scale":[2,2,1]})",
                    R"(4 {"alpha":0.5,"path":"Hud/Cover","rotation":[0,0,89.9999924]})",
                    R"(5 {"active":false,"path":"Hud/Label"})",
                    R"(5 {"animator":{"Jump":"set","Running":true},"path":"Flame"})",
                    R"(6 {"animator":{"Jump":"reset"},"path":"Flame","world":[0,1,5]})"));
}

TEST(TraceWatchTest, AnObjectThatIsNotThereIsSaidOnceAndFollowedOnceItComes) {
    // A path with nothing after it watches everything the object has, while Animator.speed names
    // one field of a component and is also the key it is written under.
    Watched w({"Hud/Late", "Flame:Animator.speed"});
    w.Frame();
    w.Frame();
    // Parented to Hud so that its path becomes Hud/Late, the one watched since frame 1. Its first
    // record in frame 3 is whole, as if the object had just been met.
    auto& late = w.t.Scene().CreateObject("Late", &w.Object("Hud").GetTransform());
    late.AddComponent<ember::Text>().SetText("hi");
    w.Object("Flame").GetComponent<ember::Animator>()->speed = 2;
    w.Frame();
    // The reference is not used past this point. Frame 4 reports the object as not found again,
    // and frame 5 stays silent because that was already said.
    w.t.Scene().Destroy(late);
    w.Frame();
    w.Frame();
    EXPECT_THAT(w.Records(),
                ::testing::ElementsAre(R"(1 {"found":false,"path":"Hud/Late"})", R"(1 {"Animator.speed":1,"path":"Flame"})",
                                       R"(3 {"active":true,"alpha":1,"path":"Hud/Late","position":[0,0,0],)"
                                       R"("rotation":[0,0,0],"scale":[1,1,1],"text":"hi"})",
                                       R"(3 {"Animator.speed":2,"path":"Flame"})",
                                       R"(4 {"found":false,"path":"Hud/Late"})"));
}

TEST(TraceWatchTest, AWatchedObjectThatDoesNotChangeCostsNoAllocation) {
    // The run without watches is the baseline: if it fails too, the allocation comes from the
    // engine or the trace and not from watching.
    for (const bool watching : {false, true}) {
        SCOPED_TRACE(watching ? "watching" : "watching nothing");
        Watched w(watching ? std::vector<std::string>{"Hud/Label", "Hud/Cover:alpha,Image.color", "Flame", "Nowhere"}
                           : std::vector<std::string>{});
        // Warm-up frames take the first whole records and the not-found record for Nowhere, so
        // that only the steady state is counted below.
        for (int i = 0; i < 5; ++i) w.Frame();
        ember::test::AllocationScope scope;
        for (int i = 0; i < 50; ++i) w.Frame();
        EXPECT_EQ(scope.Count(), 0u);
    }
}

TEST(TraceWatchTest, AWatchThatCannotBeReadIsRefusedWithWhatIsWrong) {
    // ParseWatch gets no scene, so these are refused on the text and the component classes alone.
    // Animator.bools fails for the kind of field it is, not because Hud/Label has no Animator, and
    // a trailing comma counts as an empty, unknown item.
    const std::pair<const char*, const char*> cases[] = {
        {"Hud/Label:colour", "unknown \"colour\""},
        {"Hud/Label:Nope.text", "no component class \"Nope\""},
        {"Hud/Label:Text.txt", "Text has no field \"txt\""},
        {"Hud/Label:Animator.bools", "Animator.bools is not a number, flag, text, vector, colour or choice"},
        {":text", "expected PATH[:what,...]"},
        {"Hud/Label:text,", "unknown \"\""},
    };
    for (const auto& [text, message] : cases) {
        try {
            (void)emberlane::ParseWatch(text);
            // Reached only when ParseWatch did not throw.
            ADD_FAILURE() << text << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(e.what(), HasSubstr(message));
        }
    }
    const auto w = emberlane::ParseWatch("Canvas/Level Label:text,Text.color");
    EXPECT_EQ(w.path, "Canvas/Level Label");
    ASSERT_EQ(w.what.size(), 2u);
    EXPECT_EQ(w.what[1].component, "Text");
    EXPECT_EQ(w.what[1].field, "color");
}

// The shipped first level through the runner: what the player sees of its label, its
// fader and its progress bar, and of the flame's animation on the test level.
std::vector<Json> WatchRecords(const std::vector<std::string>& args, const std::string& path) {
    const auto dir = ember::test::TempDir();
    const auto trace = dir / "trace.jsonl";
    std::vector<std::string> all{"sim", "--memory-settings", "--trace", trace.string()};
    all.insert(all.end(), args.begin(), args.end());
    const auto r = ember::test::RunProcess(EMBERLANE_BIN, all);
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // After a failed run the callers may get an empty list, so they check sizes before indexing.
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Json> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        Json j = Json::parse(line);
        if (j["kind"] == "watch" && j["path"] == path) out.push_back(j);
    }
    std::filesystem::remove_all(dir);
    return out;
}

// Records carry a key only when its value changed, so the result is the value's history, starting
// value first. The contains check is needed because reading a missing key of a const Json is
// undefined.
std::vector<Json> With(const std::vector<Json>& records, const char* key) {
    std::vector<Json> out;
    for (const auto& r : records)
        if (r.contains(key)) out.push_back(r[key]);
    return out;
}

TEST(TraceWatchTest, TheLevelLabelTheFaderAndTheProgressBarCanBeFollowed) {
    const std::vector<std::string> run{"--seconds", "2", "--input", std::string(EMBERLANE_TEST_DATA) + "/test_level/to_the_end.txt"};
    auto args = run;
    args.insert(args.end(), {"--watch", "HUD/LevelScreen/Level:text"});
    EXPECT_THAT(With(WatchRecords(args, "HUD/LevelScreen/Level"), "text"), ::testing::Contains("LEVEL 1"));

    args = run;
    args.insert(args.end(), {"--watch", "Cover/Fade:alpha"});
    const auto alpha = With(WatchRecords(args, "Cover/Fade"), "alpha");
    ASSERT_GE(alpha.size(), 5u);
    EXPECT_EQ(alpha.front(), 1.0) << "the level opens covered";
    EXPECT_EQ(alpha.back(), 0.0) << "and ends uncovered";
    // The first step and the last two are left out of the check. With 6 values, i runs over 2 and
    // 3, comparing the third with the second and the fourth with the third.
    for (std::size_t i = 2; i + 2 < alpha.size(); ++i) EXPECT_LT(alpha[i], alpha[i - 1]) << "the cover lifts steadily";

    args = run;
    args.insert(args.end(), {"--watch", "HUD/LevelScreen/Progress:value"});
    const auto progress = With(WatchRecords(args, "HUD/LevelScreen/Progress"), "value");
    ASSERT_GE(progress.size(), 2u) << "the bar moves once the run starts";
    EXPECT_EQ(progress.front(), 0.0);
    // Strictly greater is right even while the bar rests, because an unchanged value writes no
    // record.
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
}

TEST(TraceWatchTest, TheFlamesAnimationParametersCanBeFollowed) {
    const auto records = WatchRecords({"--scene", std::string(EMBERLANE_ASSETS) + "/scenes/test_level.json", "--input",
                                       std::string(EMBERLANE_TEST_DATA) + "/test_level/to_the_end.txt", "--seconds",
                                       "7", "--watch", "Lanes/Lane1/Flame:animator,scale"},
                                      "Lanes/Lane1/Flame");
    const auto animator = With(records, "animator");
    ASSERT_FALSE(animator.empty());
    EXPECT_EQ(animator.front(), Json::parse(R"({"Running":false})"));
    std::vector<std::string> sets;
    for (const auto& a : animator)
        for (const auto& [name, value] : a.items())
            sets.push_back(name + "=" + value.dump());
    EXPECT_THAT(sets, ::testing::IsSupersetOf({"Running=true", "Jump=\"set\""}));
    // A lantern's bump swells the flame and brings it back.
    const auto scale = With(records, "scale");
    // At least three values are needed: the resting size, the first swollen one, checked on its x,
    // and the return to rest.
    ASSERT_GE(scale.size(), 3u);
    EXPECT_GT(scale[1][0].get<float>(), 1.0f);
    EXPECT_EQ(scale.back(), Json::parse("[1,1,1]"));
}

} // namespace

namespace {

// What shows of an effect and a renderer: whether it plays, whether it draws.
TEST(TraceWatchTest, AParticleEffectsPlayingAndARenderersEnabledFlagAreWatched) {
    Watched w({"Sparks:playing", "Rock:enabled"});
    auto& effect = *w.Object("Sparks").GetComponent<ember::ParticleEffect>();
    auto& renderer = *w.Object("Rock").GetComponent<ember::MeshRenderer>();
    // Stopped before the first frame, so the first record says false whether or not the effect
    // plays from the start.
    effect.Stop();
    w.Frame();
    effect.Play();
    w.Frame();
    renderer.SetEnabled(false);
    w.Frame();
    // Two objects change in one frame, which gives two records for frame 4, Sparks first as in the
    // watch list.
    effect.Stop();
    renderer.SetEnabled(true);
    w.Frame();
    EXPECT_THAT(w.Records(), ::testing::ElementsAre(R"(1 {"path":"Sparks","playing":false})",
                                                    R"(1 {"enabled":true,"path":"Rock"})",
                                                    R"(2 {"path":"Sparks","playing":true})",
                                                    R"(3 {"enabled":false,"path":"Rock"})",
                                                    R"(4 {"path":"Sparks","playing":false})",
                                                    R"(4 {"enabled":true,"path":"Rock"})"));
    // Everything an object has includes them.
    Watched all({"Sparks", "Rock"});
    all.Frame();
    const auto records = all.Records();
    ASSERT_EQ(records.size(), 2u);
    // Only the key is checked, because nothing here stops or starts the effect.
    EXPECT_THAT(records[0], HasSubstr("\"playing\":"));
    EXPECT_THAT(records[1], HasSubstr("\"enabled\":true"));
}

} // namespace
