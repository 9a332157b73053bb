// The spinning image: turning and breathing from the call on, the bounds that turn the
// breathing back, stopping, and the hider that pops the image in first and out after.
#include "game/ui/ShowNHideScale.hpp"
#include "game/ui/SpinningImage.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <string>

using emberlane::SpinningImage;
using ember::test::TestEngine;

namespace {

constexpr float kDt = 0.125f;

struct World {
    TestEngine t;
    explicit World(const std::string& fields, bool withHider = false) {
        t.LoadScene(R"({"objects": [{"name": "Spin", "components": [{"type": "RectTransform"}, {"type": "Image"},
            {"type": "SpinningImage", "_originScale": 1, "_maxScale": 1.2, "_scaleStep": 0.8, "_rotationSpeed": -40)" +
                    (withHider ? std::string(R"(, "_hider": "Spin"}, {"type": "ShowNHideScale", "_secsToAppear": 0.25})")
                               : std::string("}")) +
                    fields + "]}]}");
        t.Frames(1, kDt);
    }
    SpinningImage& Spin() { return t.Find<SpinningImage>("Spin"); }
    ember::Transform& T() { return t.Object("Spin").GetTransform(); }
    // Degrees about z, -180..180.
    float Turn() {
        const float z = T().LocalEulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
};

TEST(SpinningImageTest, WithoutAHiderItTurnsAndBreathesFromTheCall) {
    World w("");
    w.Spin().StartSpining();
    EXPECT_TRUE(w.Spin().IsSpinning());
    EXPECT_NEAR(w.Turn(), -5, 1e-3f);
    EXPECT_NEAR(w.T().LocalScale().x, 1.1f, 1e-5f);
    EXPECT_EQ(w.T().LocalScale().z, 1.0f);
    // 1.2, then past the bound at 1.3 it turns back: 1.2, 1.1, 1.0, 0.9, then up again.
    std::vector<float> xs;
    for (int i = 0; i < 7; ++i) {
        w.t.Frames(1, kDt);
        xs.push_back(w.T().LocalScale().x);
    }
    const float expected[] = {1.2f, 1.3f, 1.2f, 1.1f, 1.0f, 0.9f, 1.0f};
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(xs[static_cast<std::size_t>(i)], expected[i], 1e-4f) << i;
    EXPECT_NEAR(w.Turn(), -40, 1e-2f);
}

TEST(SpinningImageTest, AfterStoppingItKeepsItsLastTurnAndSize) {
    World w("");
    w.Spin().StartSpining();
    w.t.Frames(2, kDt);
    w.Spin().StopSpining();
    EXPECT_FALSE(w.Spin().IsSpinning());
    w.t.Frames(1, kDt); // the routine notices and ends without a turn
    const float turn = w.Turn();
    const float x = w.T().LocalScale().x;
    w.t.Frames(5, kDt);
    EXPECT_EQ(w.Turn(), turn);
    EXPECT_EQ(w.T().LocalScale().x, x);
    EXPECT_NEAR(turn, -15, 1e-3f);
}

TEST(SpinningImageTest, StopWithoutASpinOnlyClearsTheFlag) {
    World w("");
    w.Spin().StopSpining();
    w.t.Frames(3, kDt);
    EXPECT_FALSE(w.Spin().IsSpinning());
    EXPECT_EQ(w.Turn(), 0.0f);
    EXPECT_EQ(w.T().LocalScale().x, 1.0f);
}

TEST(SpinningImageTest, AHiderPopsItInBeforeTheSpinAndOutAfter) {
    World w("", true);
    w.Spin().StartSpining();
    EXPECT_EQ(w.T().LocalScale().x, 0.5f); // growing, not turning
    EXPECT_EQ(w.Turn(), 0.0f);
    // Grown after 0.25 s; the spin waits 0.25 + 0.1 s, so it starts on the 3rd frame.
    w.t.Frames(2, kDt);
    EXPECT_EQ(w.Turn(), 0.0f);
    w.t.Frames(1, kDt);
    EXPECT_NEAR(w.Turn(), -5, 1e-3f);
    w.Spin().StopSpining();
    w.t.Frames(1, kDt);
    EXPECT_EQ(w.T().LocalScale().x, 0.75f); // shrinking from the hider's target, over 0.5 s
    w.t.Frames(3, kDt);
    EXPECT_EQ(w.T().LocalScale().x, 0.0f);
}

} // namespace
