// The bumper's pop: targets that ratchet up to the cap, the settle back to rest, and
// bumps that finish inside the call when both phases last no time.
#include "game/ui/Bumper.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>

using emberlane::Bumper;
using ember::Vec3;
using ember::test::TestEngine;

namespace {

struct BumpWorld {
    TestEngine t;
    explicit BumpWorld(const std::string& fields, float rest = 1) {
        const std::string r = std::to_string(rest);
        t.LoadScene(R"({"objects": [{"name": "Pop", "scale": [)" + r + "," + r + "," + r +
                    R"(], "components": [{"type": "Bumper")" + fields + "}]}]}");
        t.Frames(1);
    }
    Bumper& Pop() { return t.Find<Bumper>("Pop"); }
    Vec3 Scale() { return t.Object("Pop").GetTransform().LocalScale(); }
};

TEST(BumperTest, TargetsRatchetByTheStepUpToTheCap) {
    struct Case {
        const char* what;
        std::string fields;
        float rest;
        std::vector<float> targets; // the scale reached by each bump in turn
    };
    // The up curve reaches 1 at once, so each bump sits on its target when the next comes.
    const std::string timed = R"(, "_bumpScaleUpDuration": 0.1, "_bumpScaleDownDuration": 0.1,
        "_upCurve": "constantOne", "_downCurve": "linear")";
    const Case cases[] = {
        {"the defaults from a rest scale of 1", timed, 1,
         {1.05f, 1.10f, 1.15f, 1.20f, 1.25f, 1.30f, 1.35f, 1.40f, 1.40f, 1.40f}},
        {"a bigger step meets the cap sooner", timed + R"(, "_bumpStep": 0.3)", 1, {1.3f, 1.4f, 1.4f}},
        {"the cap is absolute, not a factor of the rest scale", timed + R"(, "_maxBumpScale1": 1.6)", 1.5f,
         {1.55f, 1.6f, 1.6f}},
        {"a target below the rest scale becomes the rest scale", timed + R"(, "_bumpStep": -0.5)", 1, {1, 1}},
    };
    for (const Case& c : cases) {
        BumpWorld w(c.fields, c.rest);
        for (float target : c.targets) {
            w.Pop().Bump();
            EXPECT_NEAR(w.Scale().x, target, 1e-5f) << c.what;
            EXPECT_EQ(w.Scale().x, w.Scale().y) << c.what;
            EXPECT_EQ(w.Scale().x, w.Scale().z) << c.what;
            w.t.Frames(1);
        }
        // Left alone, the last bump settles back to the rest scale exactly.
        w.t.Frames(15);
        EXPECT_EQ(w.Scale(), (Vec3{c.rest, c.rest, c.rest})) << c.what;
        EXPECT_FALSE(w.Pop().IsBumping()) << c.what;
    }
}

TEST(BumperTest, TheSwellEasesTowardsTheTargetFromWhereverTheObjectIs) {
    BumpWorld w(R"(, "_bumpStep": 0.2, "_bumpScaleUpDuration": 0.1, "_upCurve": [[0, 0.5], [1, 0.5]])");
    w.Pop().Bump();
    // Half the remaining way each step: 1.1, then 1.15.
    EXPECT_NEAR(w.Scale().x, 1.1f, 1e-5f);
    w.t.Frames(1);
    EXPECT_NEAR(w.Scale().x, 1.15f, 1e-5f);
    // A bump now starts from 1.15 and aims 0.2 higher, up to the cap.
    w.Pop().Bump();
    EXPECT_NEAR(w.Scale().x, 1.15f + (1.35f - 1.15f) * 0.5f, 1e-5f);
    // And it alone moves the scale: the interrupted bump takes no further step.
    w.t.Frames(1);
    EXPECT_NEAR(w.Scale().x, 1.25f + (1.35f - 1.25f) * 0.5f, 1e-5f);
}

TEST(BumperTest, ZeroDurationsFinishInsideTheCall) {
    BumpWorld w("");
    w.Pop().Bump();
    EXPECT_EQ(w.Scale(), Vec3::One());
    EXPECT_FALSE(w.Pop().IsBumping());
    w.t.Frames(3);
    EXPECT_EQ(w.Scale(), Vec3::One());
}

} // namespace
