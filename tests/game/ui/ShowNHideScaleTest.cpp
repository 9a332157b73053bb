// Growing and shrinking: the scale each frame at a steady frame time, zero durations,
// and the full cycle's grow, hold and shrink.
#include "game/ui/ShowNHideScale.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using emberlane::ShowNHideScale;
using ember::test::TestEngine;
using ::testing::ElementsAre;

namespace {

constexpr float kDt = 0.125f;

struct Pop {
    TestEngine t;
    explicit Pop(const std::string& fields = "") {
        t.LoadScene(R"({"objects": [{"name": "Coin", "components": [{"type": "ShowNHideScale")" + fields + "}]}]}");
        t.Frames(1, kDt);
    }
    ShowNHideScale& Scaler() { return t.Find<ShowNHideScale>("Coin"); }
    float Scale() {
        const ember::Vec3 s = t.Object("Coin").GetTransform().LocalScale();
        EXPECT_EQ(s.x, s.y);
        EXPECT_EQ(s.x, s.z);
        return s.x;
    }
    std::vector<float> Trail(int frames) {
        std::vector<float> s{Scale()};
        for (int i = 0; i < frames; ++i) {
            t.Frames(1, kDt);
            s.push_back(Scale());
        }
        return s;
    }
};

TEST(ShowNHideScaleTest, ShowAndHideStepLinearlyFromTheirOwnEndPoints) {
    Pop p;
    p.Scaler().Show();
    EXPECT_THAT(p.Trail(4), ElementsAre(0.25f, 0.5f, 0.75f, 1.0f, 1.0f));
    p.Scaler().Hide();
    EXPECT_THAT(p.Trail(4), ElementsAre(0.75f, 0.5f, 0.25f, 0.0f, 0.0f));
    // A show on a shown object starts again from nothing.
    p.t.Object("Coin").GetTransform().SetLocalScale({1, 1, 1});
    p.Scaler().Show();
    EXPECT_EQ(p.Scale(), 0.25f);
}

TEST(ShowNHideScaleTest, ZeroDurationsSetTheFinalScaleWithinTheCall) {
    Pop p(R"(, "_secsToAppear": 0, "_secsToDisappear": 0, "_targetScale": 2)");
    p.Scaler().Show();
    EXPECT_EQ(p.Scale(), 2.0f);
    p.Scaler().Hide();
    EXPECT_EQ(p.Scale(), 0.0f);
}

TEST(ShowNHideScaleTest, AFullCycleGrowsHoldsAndShrinksForTheGivenDurations) {
    Pop p;
    p.Scaler().FullCycle(2);
    // Grow over 0.5 s (4 frames, exact on the 5th), hold 0.5 s, shrink over 0.5 s.
    EXPECT_THAT(p.Trail(13), ElementsAre(0.5f, 1.0f, 1.5f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 1.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f));
}

TEST(ShowNHideScaleTest, OverlappingRoutinesBothWriteAndTheLaterStartedDecides) {
    Pop p;
    p.Scaler().Show();
    p.t.Frames(1, kDt);
    p.Scaler().Hide(); // a coin starts shrinking while it still grows
    EXPECT_EQ(p.Scale(), 0.75f);
    p.t.Frames(1, kDt);
    EXPECT_EQ(p.Scale(), 0.5f);
}

} // namespace
