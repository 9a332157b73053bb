// Panels that slide: hidden places pushed along each edge's axis, the guard against a
// second animated move, instant jumps during a move, the start setting and curves
// that overshoot, through a canvas with one element per edge group.
#include "game/ui/ShowNHideMove.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>

using emberlane::ShowNHideMove;
using ember::Vec3;
using ember::test::TestEngine;

namespace {

constexpr float kDt = 0.125f;
const char* const kEdges[] = {"Up", "Down", "Left", "Right"};

struct Panel {
    TestEngine t;
    // fields: extra ShowNHideMove fields; every element is laid out at (100, 50, 0).
    explicit Panel(const std::string& fields) {
        std::string elements;
        for (const char* e : kEdges)
            elements += std::string(elements.empty() ? "" : ",") + R"({"name": ")" + e +
                        R"(", "position": [100, 50, 0], "components": [{"type": "RectTransform"}]})";
        t.LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"},
            {"type": "ShowNHideMove", "_up": ["Canvas/Up"], "_down": ["Canvas/Down"], "_left": ["Canvas/Left"],
             "_right": ["Canvas/Right"])" + fields + R"(}], "children": [)" + elements + "]}]}");
        t.Frames(1, kDt);
    }
    ShowNHideMove& Mover() { return t.Find<ShowNHideMove>("Canvas"); }
    Vec3 At(const char* edge) { return t.Object(std::string("Canvas/") + edge).GetTransform().LocalPosition(); }
    Vec3 Left() { return At("Left"); }
};

const Vec3 kShown{100, 50, 0};
const Vec3 kLeftHidden{-900, 50, 0};

TEST(ShowNHideMoveTest, HiddenIsShownPushedByTheOffsetAlongTheGroupsAxis) {
    struct Case {
        const char* what;
        std::string fields;
        Vec3 up, down, left, right;
    };
    const Case cases[] = {
        {"the default offset", "", {100, 1050, 0}, {100, -950, 0}, {-900, 50, 0}, {1100, 50, 0}},
        {"a panel's own offset", R"(, "offset": 300)", {100, 350, 0}, {100, -250, 0}, {-200, 50, 0}, {400, 50, 0}},
    };
    for (const Case& c : cases) {
        // Starting hidden shows the hidden places from the first frame on.
        Panel p(c.fields);
        EXPECT_EQ(p.At("Up"), c.up) << c.what;
        EXPECT_EQ(p.At("Down"), c.down) << c.what;
        EXPECT_EQ(p.At("Left"), c.left) << c.what;
        EXPECT_EQ(p.At("Right"), c.right) << c.what;
        EXPECT_EQ(p.Mover().Show(true), 0.0f) << c.what;
        for (const char* e : kEdges) EXPECT_EQ(p.At(e), kShown) << c.what << " " << e;
    }
}

TEST(ShowNHideMoveTest, StartingShownStaysWhereTheDesignerLaidItOut) {
    Panel p(R"(, "_isStarting": true)");
    for (const char* e : kEdges) EXPECT_EQ(p.At(e), kShown) << e;
}

TEST(ShowNHideMoveTest, AnAnimatedMoveStepsOnEveryFrameAndLandsExactlyOneFrameLater) {
    // 0.5 s at 0.125 s frames: four moving frames (the first inside the call), then the
    // exact target on the fifth.
    Panel p(R"(, "_showTime": 0.5, "_moveCurve": "linear")");
    EXPECT_EQ(p.Mover().Show(false), 0.5f);
    std::vector<float> xs{p.Left().x};
    for (int i = 0; i < 4; ++i) {
        p.t.Frames(1, kDt);
        xs.push_back(p.Left().x);
        EXPECT_EQ(p.Mover().IsMoving(), i < 3) << i;
    }
    EXPECT_THAT(xs, ::testing::ElementsAre(-650, -400, -150, 100, 100));
}

TEST(ShowNHideMoveTest, AnimatedHideDuringAShowIsIgnoredYetReturnsItsDuration) {
    Panel p(R"(, "_showTime": 0.5, "_hideTime": 0.25, "_moveCurve": "linear")");
    (void)p.Mover().Show(false);
    p.t.Frames(1, kDt);
    EXPECT_EQ(p.Mover().Hide(false), 0.25f);
    p.t.Frames(6, kDt);
    EXPECT_EQ(p.Left(), kShown);
    EXPECT_FALSE(p.Mover().IsMoving());
}

TEST(ShowNHideMoveTest, AnimatedShowDuringAHideIsIgnoredYetReturnsItsDuration) {
    Panel p(R"(, "_isStarting": true, "_showTime": 0.25, "_hideTime": 0.5, "_moveCurve": "linear")");
    (void)p.Mover().Hide(false);
    p.t.Frames(1, kDt);
    EXPECT_EQ(p.Mover().Show(false), 0.25f);
    p.t.Frames(6, kDt);
    EXPECT_EQ(p.Left(), kLeftHidden);
    EXPECT_FALSE(p.Mover().IsMoving());
}

TEST(ShowNHideMoveTest, AnInstantHideDuringAShowIsUndoneByTheShowsNextStep) {
    Panel p(R"(, "_showTime": 0.5, "_moveCurve": "linear")");
    (void)p.Mover().Show(false);
    EXPECT_EQ(p.Mover().Hide(true), 0.0f);
    EXPECT_EQ(p.Left(), kLeftHidden);
    p.t.Frames(1, kDt);
    EXPECT_EQ(p.Left().x, -400); // back on the show's track, which left the hidden place
    p.t.Frames(4, kDt);
    EXPECT_EQ(p.Left(), kShown);
}

TEST(ShowNHideMoveTest, ZeroDurationsLandWithinTheCall) {
    Panel p("");
    EXPECT_EQ(p.Mover().Show(false), 0.0f);
    EXPECT_EQ(p.Left(), kShown);
    EXPECT_FALSE(p.Mover().IsMoving());
    EXPECT_EQ(p.Mover().Hide(false), 0.0f);
    EXPECT_EQ(p.Left(), kLeftHidden);
}

TEST(ShowNHideMoveTest, ACurveAboveOneHoldsTheElementsOnTheirTarget) {
    // Rises to 1.5 at the middle: the clamped progress parks the elements on the shown
    // place for the frames in which the curve is above 1.
    Panel p(R"(, "_showTime": 1, "_moveCurve": [[0, 0], [0.5, 1.5], [1, 1]])");
    (void)p.Mover().Show(false);
    int parked = 0;
    for (int i = 0; i < 8; ++i) {
        p.t.Frames(1, kDt);
        EXPECT_LE(p.Left().x, 100.0f) << i;
        if (p.Left() == kShown) ++parked;
    }
    EXPECT_GE(parked, 4);
}

TEST(ShowNHideMoveTest, AnAnimatedHideOfAHiddenPanelStartsFromTheShownPlaces) {
    Panel p(R"(, "_hideTime": 0.5, "_moveCurve": "linear")");
    ASSERT_EQ(p.Left(), kLeftHidden);
    (void)p.Mover().Hide(false);
    EXPECT_EQ(p.Left().x, -150); // reappeared in place and already a quarter on the way
}

TEST(ShowNHideMoveTest, RecalculatingTakesTheCurrentPlacesAsShown) {
    Panel p(R"(, "_isStarting": true, "offset": 10)");
    p.t.Object("Canvas/Left").GetTransform().SetLocalPosition({0, 0, 0});
    p.Mover().RecalculateEdgePositions();
    (void)p.Mover().Hide(true);
    EXPECT_EQ(p.Left(), (Vec3{-10, 0, 0}));
    (void)p.Mover().Show(true);
    EXPECT_EQ(p.Left(), (Vec3{0, 0, 0}));
}

} // namespace
