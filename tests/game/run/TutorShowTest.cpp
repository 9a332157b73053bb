// The tutorial prompt: a volume that slows the runner and locks the other way until the
// swipe it asks for, which the lane runner has already carried out.
#include "engine/physics/Collider.hpp"
#include "engine/ui/Image.hpp"
#include "game/run/TutorShow.hpp"
#include "game/ui/ShowNHideOpacity.hpp"
#include "RunFixture.hpp"
#include "support/TextFile.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace emberlane::test {
namespace {

using ember::test::ReadText;

// The prompt: one image faded by a ShowNHideOpacity, hidden at the start.
std::string PromptObjects(bool left) {
    // The fragment begins with a comma because it must follow another entry of the scene's object
    // list. It ends with the TutorShow component as the last one in the text, and a later test
    // relies on that when it inserts one more field there.
    return std::string(R"(,
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Prompt", "components": [
                {"type": "RectTransform", "size": [600, 200, 0]},
                {"type": "Image", "color": [1, 1, 1, 1]},
                {"type": "ShowNHideOpacity", "_images": ["Canvas/Prompt"], "_showDuration": 0.5, "_hideDuration": 0.5,
                 "isHideOnStart": true}]}]},
        {"name": "Tutor", "components": [
            {"type": "TutorShow", "_positioneer": "Runner", "_opacity": "Canvas/Prompt", "_leftSwipe": )") +
           (left ? "true" : "false") + R"(}]})";
}

// The Tutor object has no collider of its own, so no physics contact can start the prompt in this
// world. The tests start it by calling TriggerAction directly with a lane's collider.
struct TutorWorld : RunWorld {
    explicit TutorWorld(bool left = false) : RunWorld(Options(left)) {
        // 6 differs both from the 0.01 of a running prompt and from the 5 set by the asked swipe,
        // so a speed assertion shows which of the three is in force.
        Runner().ChangeSpeed(6);
    }
    static RunSceneOptions Options(bool left) {
        RunSceneOptions o;
        o.extraObjects = PromptObjects(left);
        return o;
    }
    TutorShow& Tutor() { return t.Find<TutorShow>("Tutor"); }
    float PromptAlpha() { return t.Find<ember::Image>("Canvas/Prompt").GetColor().a; }
    ember::Collider& Entering(int lane) { return *Lane(lane).Object().GetComponent<ember::Collider>(); }
    // The 0.6 s outlast the 0.5 s fade-in, so a later hide is not refused because of a running
    // show. A failed ASSERT in here only leaves this helper; the calling test still goes on.
    void ShowFully() {
        Tutor().TriggerAction(Entering(1));
        t.Run(0.6f);
        ASSERT_FLOAT_EQ(PromptAlpha(), 1.0f);
    }
};

TEST(TutorShowTest, TheWrongSwipeWhilePromptingChangesNothing) {
    TutorWorld w;
    w.ShowFully();
    EXPECT_FLOAT_EQ(w.Runner().CurrentSpeed(), 0.01f);
    EXPECT_TRUE(w.Runner()._lockLeft);
    // A negative swipe is a move to the left, which the prompt has locked, so the lane index stays
    // at 1. The 0.6 s that follow would be enough for a complete 0.5 s fade-out, so a full alpha
    // afterwards means that no hide was started.
    w.Swipe(-0.2f);
    w.t.Run(0.6f);
    EXPECT_EQ(w.Runner().CurrentLineIndex(), 1);
    EXPECT_TRUE(w.Tutor().IsPrompting());
    EXPECT_FLOAT_EQ(w.PromptAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(w.Runner().CurrentSpeed(), 0.01f);
}

TEST(TutorShowTest, TheAskedSwipeMovesOneLaneHidesSetsFiveAndUnlocks) {
    TutorWorld w;
    w.ShowFully();
    // Only the left is locked, so the lane runner accepts this swipe to the right and goes from
    // lane 1 to lane 2, while the prompt takes the same swipe as its answer.
    w.Swipe(0.2f);
    EXPECT_EQ(w.Runner().CurrentLineIndex(), 2);
    EXPECT_FLOAT_EQ(w.Runner().CurrentSpeed(), 5.0f); // not the 6 it ran at before
    EXPECT_FALSE(w.Runner()._lockLeft);
    EXPECT_FALSE(w.Tutor().IsPrompting());
    w.t.Run(0.6f);
    EXPECT_FLOAT_EQ(w.PromptAlpha(), 0.0f);
    // The next swipe reaches only the lane runner.
    w.t.Run(0.3f);
    // The left was locked during the prompt; coming back from lane 2 to lane 1 shows that the lock
    // is really gone and not just reported as gone.
    w.Swipe(-0.2f);
    EXPECT_EQ(w.Runner().CurrentLineIndex(), 1);
    EXPECT_FLOAT_EQ(w.Runner().CurrentSpeed(), 5.0f);
}

TEST(TutorShowTest, ALevelOfAnotherSpeedGoesOnAtItsOwnAfterTheAskedSwipe) {
    RunSceneOptions o = TutorWorld::Options(false);
    // The last "}]}" closes the TutorShow component, its list and its object, so inserting before
    // it puts the field right after "_leftSwipe", inside the component. A search from the front
    // would stop at the ShowNHideOpacity component of the prompt instead.
    o.extraObjects.insert(o.extraObjects.rfind("}]}"), R"(, "_speedOld": 5.8)");
    // The scene text has to be changed before it is loaded, so this test builds a plain RunWorld
    // from the edited options and repeats the trigger step by hand.
    RunWorld w(o);
    auto& tutor = w.t.Find<TutorShow>("Tutor");
    tutor.TriggerAction(*w.Lane(1).Object().GetComponent<ember::Collider>());
    w.t.Run(0.6f);
    EXPECT_FLOAT_EQ(w.Runner().CurrentSpeed(), 0.01f);
    w.Swipe(0.2f);
    EXPECT_FLOAT_EQ(w.Runner().CurrentSpeed(), 5.8f);
}

TEST(TutorShowTest, ALeftPromptLocksTheRightAndTakesTheLeftSwipe) {
    TutorWorld w(true);
    w.ShowFully();
    EXPECT_TRUE(w.Runner()._lockRight);
    // The mirror image of the default prompt: here the swipe to the right is the locked one, so
    // the runner stays on lane 1 until the left swipe takes it to lane 0.
    w.Swipe(0.2f);
    EXPECT_EQ(w.Runner().CurrentLineIndex(), 1);
    EXPECT_TRUE(w.Tutor().IsPrompting());
    w.Swipe(-0.2f);
    EXPECT_EQ(w.Runner().CurrentLineIndex(), 0);
    EXPECT_FALSE(w.Runner()._lockRight);
    EXPECT_FLOAT_EQ(w.Runner().CurrentSpeed(), 5.0f);
}

TEST(TutorShowTest, EachEntryAddsASubscriptionAndTheAskedSwipeClearsThemAll) {
    TutorWorld w;
    for (int lane = 0; lane < 3; ++lane) w.Tutor().TriggerAction(w.Entering(lane));
    // Entries are not merged: a prompt that is already up still subscribes again for the second
    // and third collider.
    EXPECT_EQ(w.Tutor().SwipeSubscriptions(), 3u);
    w.t.Run(0.6f);
    w.Swipe(0.2f);
    EXPECT_EQ(w.Tutor().SwipeSubscriptions(), 0u);
    EXPECT_EQ(w.Runner().CurrentLineIndex(), 2); // one lane, however many checks there were
    EXPECT_FALSE(w.Runner()._lockLeft);
}

TEST(TutorShowTest, TheAskedSwipeDuringTheFadeInRestoresSpeedAndLockButThePromptStays) {
    TutorWorld w;
    w.Tutor().TriggerAction(w.Entering(1));
    w.t.Frames(5); // 0.1 s into the 0.5 s fade-in
    w.Swipe(0.2f);
    EXPECT_FLOAT_EQ(w.Runner().CurrentSpeed(), 5.0f);
    EXPECT_FALSE(w.Runner()._lockLeft);
    // One second covers the remaining 0.4 s of the fade-in and a full 0.5 s fade-out after it, so
    // an alpha of 1 also rules out a hide that was merely put off until the show ended.
    w.t.Run(1.0f);
    EXPECT_FLOAT_EQ(w.PromptAlpha(), 1.0f); // the hide was refused while the show ran
}

TEST(TutorShowTest, TheFireKeepsBurningWhileThePromptShows) {
    // The test level with a prompt volume across the lanes 6 m ahead of the start.
    nlohmann::json scene = nlohmann::json::parse(ReadText(std::string(EMBERLANE_ASSETS) + "/scenes/test_level.json"));
    const nlohmann::json extra = nlohmann::json::parse(R"([
        {"name": "Prompts", "components": [{"type": "Canvas"}], "children": [
            {"name": "Prompt", "components": [
                {"type": "RectTransform", "size": [600, 200, 0]}, {"type": "Image", "color": [1, 1, 1, 1]},
                {"type": "ShowNHideOpacity", "_images": ["Prompts/Prompt"], "isHideOnStart": true}]}]},
        {"name": "Tutor", "lane": 1, "at": 6, "components": [
            {"type": "TutorShow", "_positioneer": "Runner", "_opacity": "Prompts/Prompt"},
            {"type": "BoxCollider", "center": [0, 1.2, 0], "size": [5, 1.4, 1]}]}])");
    for (const auto& o : extra) scene["objects"].push_back(o);
    ember::test::TestEngine t;
    t.LoadScene(scene.dump(), "tutor_level.json");
    t.Frames(1);
    t.Get().Bus().Publish(GameMessage(&t.Object("Start").GetTransform(), GameMessage::Type::START_GAME));
    t.Run(2.0f); // 6 m at 6 m/s: inside the volume now
    auto& tutor = t.Find<TutorShow>("Tutor");
    ASSERT_TRUE(tutor.IsPrompting());
    auto& keeper = t.Find<FireKeeper>("Lanes/Lane1/Flame");
    const float before = keeper.Value();
    t.Run(2.0f);
    // At 0.01 m/s the runner covers only 0.02 m in these two seconds, so the loss of more than
    // 0.04 has to come from time passing and not from distance run.
    EXPECT_LT(keeper.Value(), before - 0.04f);
    EXPECT_FLOAT_EQ(t.Find<Positioneer>("Runner").CurrentSpeed(), 0.01f);
}

} // namespace
} // namespace emberlane::test
