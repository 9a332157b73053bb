// Animation parameters as the game sets them and the renderer reads them: bools,
// triggers that stay set until consumed or reset, clocks since the last set, and the
// trace's observer, which never hears the renderer's consumption.
#include "engine/animation/Animator.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

using ember::Animator;
using ember::test::TestEngine;

namespace {

struct Heard {
    std::string param, kind;
    bool value;
    bool operator==(const Heard&) const = default;
};

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Animator::SetObserver([this](const Animator&, std::string_view p, std::string_view k, bool v) {
            heard.push_back({std::string(p), std::string(k), v});
        });
    }
    void TearDown() override { Animator::SetObserver(nullptr); }

    TestEngine t;
    std::vector<Heard> heard;
};

TEST_F(AnimatorTest, BoolsHoldTheirValueAndUnknownReadsFalse) {
    t.LoadScene(R"({"objects": [{"name": "Flame", "components": [
        {"type": "Animator", "bools": ["Running"], "triggers": ["Jump", "Dance"]}]}]})");
    auto& anim = t.Find<Animator>("Flame");
    EXPECT_TRUE(anim.HasParameter("Running"));
    EXPECT_FALSE(anim.GetBool("Running"));
    EXPECT_FALSE(anim.GetBool("Missing"));
    anim.SetBool("Running", true);
    EXPECT_TRUE(anim.GetBool("Running"));
    anim.SetBool("Running", false);
    EXPECT_FALSE(anim.GetBool("Running"));

    // Kept sorted by name whatever the order of declaration and use.
    anim.SetBool("IsWalking", true);
    std::vector<std::string> names;
    for (const auto& p : anim.Parameters()) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Dance", "IsWalking", "Jump", "Running"}));
}

TEST_F(AnimatorTest, TriggersStaySetUntilConsumedOrReset) {
    auto& anim = t.Scene().CreateObject("Flame").AddComponent<Animator>();
    EXPECT_FALSE(anim.IsTriggerSet("Jump"));
    EXPECT_FALSE(anim.ConsumeTrigger("Jump"));
    anim.SetTrigger("Jump");
    t.Frames(3);
    EXPECT_TRUE(anim.IsTriggerSet("Jump"));
    EXPECT_TRUE(anim.ConsumeTrigger("Jump"));
    EXPECT_FALSE(anim.IsTriggerSet("Jump"));
    EXPECT_FALSE(anim.ConsumeTrigger("Jump"));

    anim.SetTrigger("Dance");
    anim.ResetTrigger("Dance");
    EXPECT_FALSE(anim.IsTriggerSet("Dance"));
    EXPECT_FALSE(anim.ConsumeTrigger("Dance"));
}

TEST_F(AnimatorTest, ClocksCountGameTimeSinceTheLastSet) {
    auto& anim = t.Scene().CreateObject("Flame").AddComponent<Animator>();
    EXPECT_GE(anim.SecondsSinceTrigger("Jump"), Animator::kNever);
    anim.SetTrigger("Jump");
    anim.SetBool("Running", true);
    t.Frames(10, 0.05f);
    EXPECT_NEAR(anim.SecondsSinceTrigger("Jump"), 0.5f, 1e-4f);
    anim.SetTrigger("Jump"); // a new hop starts its clock again
    anim.SetBool("Running", true); // no change of value: the clock runs on
    t.Frames(2, 0.05f);
    EXPECT_NEAR(anim.SecondsSinceTrigger("Jump"), 0.1f, 1e-4f);
    EXPECT_NEAR(anim.SecondsSinceChange("Running"), 0.6f, 1e-4f);
    // Consuming does not move the clock: the renderer times its hop from the set.
    anim.ConsumeTrigger("Jump");
    EXPECT_NEAR(anim.SecondsSinceTrigger("Jump"), 0.1f, 1e-4f);
}

TEST_F(AnimatorTest, ObserverHearsTheGameButNotTheRenderer) {
    auto& anim = t.Scene().CreateObject("Flame").AddComponent<Animator>();
    anim.SetBool("Running", true);
    anim.SetTrigger("Jump");
    anim.ConsumeTrigger("Jump");
    anim.ResetTrigger("Dance");
    EXPECT_EQ(heard, (std::vector<Heard>{{"Running", "bool", true}, {"Jump", "trigger", true}, {"Dance", "trigger", false}}));
}

} // namespace
