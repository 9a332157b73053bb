// The one-curve bump: the rest scale within the call at the default duration, the
// swell along its curve, and a falling curve that never shrinks the object.
#include "game/ui/NewBumper.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>

using emberlane::NewBumper;
using ember::Vec3;
using ember::test::TestEngine;

namespace {

struct World {
    TestEngine t;
    explicit World(const std::string& fields) {
        t.LoadScene(R"({"objects": [{"name": "Pop", "components": [{"type": "NewBumper")" + fields + "}]}]}");
        t.Frames(1, 0.125f);
    }
    NewBumper& Bumper() { return t.Find<NewBumper>("Pop"); }
    float X() { return t.Object("Pop").GetTransform().LocalScale().x; }
};

TEST(NewBumperTest, BumpsFollowTheirCurveAndEndOnTheRestScale) {
    struct Case {
        const char* what;
        std::string fields;
        std::vector<float> xs; // after the call, then after each frame
    };
    const Case cases[] = {
        {"the default duration returns to rest within the call", "", {1, 1}},
        // Half the remaining way to 1.05 each frame, then rest.
        {"a constant half", R"(, "_bumpDuration": 0.25, "_bumpCurve": [[0, 0.5], [1, 0.5]])",
         {1.025f, 1.0375f, 1, 1}},
        // A curve that falls back to 0 leaves the object where it is: only the end rests it.
        {"a falling curve", R"(, "_bumpDuration": 0.25, "_bumpStep": 0.2, "_bumpCurve": [[0, 1], [1, 0]])",
         {1.1f, 1.1f, 1, 1}},
        {"the cap", R"(, "_bumpDuration": 0.25, "_bumpStep": 1, "_bumpCurve": "constantOne")", {1.4f, 1.4f, 1}},
    };
    for (const Case& c : cases) {
        World w(c.fields);
        w.Bumper().Bump();
        std::vector<float> xs{w.X()};
        for (std::size_t i = 1; i < c.xs.size(); ++i) {
            w.t.Frames(1, 0.125f);
            xs.push_back(w.X());
        }
        ASSERT_EQ(xs.size(), c.xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-5f) << c.what << " step " << i;
        EXPECT_FALSE(w.Bumper().IsBumping()) << c.what;
    }
}

} // namespace
