// Element rectangles: anchors, pivots, offsets and scales down the parent chain, and the
// safe-area insets that move anchored elements in from the notch and the corners.
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

using ember::Canvas;
using ember::RectTransform;
using ember::UiRect;

namespace {

const char* kScene = R"({"objects": [
  {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
    {"name": "Money", "position": [-20, -10, 0], "components": [
      {"type": "RectTransform", "anchor": [1, 1, 0], "pivot": [1, 1, 0], "size": [300, 100, 0]}]},
    {"name": "Pause", "components": [
      {"type": "RectTransform", "anchor": [0, 0, 0], "pivot": [0, 0, 0], "size": [120, 120, 0]}]},
    {"name": "Panel", "position": [0, 100, 0], "scale": [2, 2, 1], "components": [
      {"type": "RectTransform", "size": [400, 300, 0]}], "children": [
        {"name": "Badge", "position": [50, 0, 0], "scale": [0.5, 0.5, 1], "components": [
          {"type": "RectTransform", "anchor": [0, 1, 0], "size": [80, 40, 0]}]}]}]},
  {"name": "Fader", "components": [{"type": "Canvas", "sortOrder": 10, "respectSafeArea": false}], "children": [
    {"name": "Corner", "components": [
      {"type": "RectTransform", "anchor": [1, 1, 0], "pivot": [1, 1, 0], "size": [100, 100, 0]}]}]}
]})";

class RectTransformTest : public ::testing::Test {
protected:
    void SetUp() override { Canvas::SetSafeInsets(0, 0, 0, 0); }
    void TearDown() override { Canvas::SetSafeInsets(0, 0, 0, 0); }
    UiRect Rect(const char* path) { return t.Find<RectTransform>(path).ScreenRect(); }
    ember::test::TestEngine t;
};

TEST_F(RectTransformTest, AnchorsPivotsOffsetsAndScalesCompose) {
    t.LoadScene(kScene);
    EXPECT_EQ(Rect("Hud/Money"), (UiRect{1080 - 20 - 300, 1920 - 10 - 100, 300, 100}));
    EXPECT_EQ(Rect("Hud/Pause"), (UiRect{0, 0, 120, 120}));
    // Panel doubles about its pivot at the centre, 100 px up.
    EXPECT_EQ(Rect("Hud/Panel"), (UiRect{540 - 400, 1060 - 300, 800, 600}));
    // Badge: anchored at the panel's top-left corner, its offset doubled by the panel,
    // its size doubled and halved again.
    EXPECT_EQ(Rect("Hud/Panel/Badge"), (UiRect{140 + 100 - 40, 1360 - 20, 80, 40}));

    // A show/hide animation that only moves the transform moves the rectangle.
    t.Object("Hud/Pause").GetTransform().SetLocalPosition({-200, 0, 0});
    EXPECT_EQ(Rect("Hud/Pause").x, -200.0f);
}

TEST_F(RectTransformTest, SafeInsetsMoveAnchoredElementsOnCanvasesThatRespectThem) {
    t.LoadScene(kScene);
    Canvas::SetSafeInsets(/*left*/ 24, /*top*/ 90, /*right*/ 30, /*bottom*/ 40);
    EXPECT_EQ(Rect("Hud/Money"), (UiRect{1080 - 30 - 20 - 300, 1920 - 90 - 10 - 100, 300, 100}));
    EXPECT_EQ(Rect("Hud/Pause"), (UiRect{24, 40, 120, 120}));
    // Centred: the centre of the inset rect.
    const UiRect panel = Rect("Hud/Panel");
    EXPECT_FLOAT_EQ(panel.CenterX(), 24 + (1080 - 24 - 30) / 2.0f);
    EXPECT_FLOAT_EQ(panel.CenterY(), 40 + (1920 - 90 - 40) / 2.0f + 100);
    // A full-screen fader ignores them.
    EXPECT_EQ(Rect("Fader/Corner"), (UiRect{980, 1820, 100, 100}));
    EXPECT_EQ(t.Find<RectTransform>("Fader/Corner").OwningCanvas(), &t.Find<Canvas>("Fader"));

    // Insets larger than the screen leave an empty layout, not a negative one.
    Canvas::SetSafeInsets(800, 0, 800, 0);
    EXPECT_EQ(t.Find<Canvas>("Hud").LayoutRect().width, 0.0f);
}

// The renderer lays a canvas out walking down from it; every element must land where
// ScreenRect, walking up, puts it, to the bit: through plain groups with their own scale,
// mirrored elements and the safe insets.
TEST_F(RectTransformTest, TheWalkDownGivesTheRectsAndScalesTheWalkUpGives) {
    t.LoadScene(R"({"objects": [
      {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
        {"name": "Group", "position": [7, 3, 0], "scale": [1.5, 0.75, 1], "children": [
          {"name": "Inner", "position": [-30.3, 12.7, 0], "scale": [-1, 0.9, 1], "components": [
            {"type": "RectTransform", "anchor": [0.2, 0.9, 0], "pivot": [0.1, 0.7, 0], "size": [333.3, 77.7, 0]}],
            "children": [
              {"name": "Leaf", "position": [11.1, -5.5, 0], "scale": [0.3, -2, 1], "components": [
                {"type": "RectTransform", "anchor": [1, 0, 0], "size": [41, 19, 0]}]},
              {"name": "Plain", "scale": [0.5, 0.5, 1], "children": [
                {"name": "Deep", "components": [{"type": "RectTransform", "size": [64, 64, 0]}]}]}]}]},
        {"name": "Panel", "position": [0, 100, 0], "scale": [2, 2, 1], "components": [
          {"type": "RectTransform", "size": [400, 300, 0]}], "children": [
            {"name": "Badge", "position": [50, 0, 0], "scale": [0.5, 0.5, 1], "components": [
              {"type": "RectTransform", "anchor": [0, 1, 0], "size": [80, 40, 0]}]}]}]}]})");
    Canvas::SetSafeInsets(24, 90, 30, 40);
    int checked = 0;
    auto walk = [&](auto& self, const ember::Transform& at, const ember::UiFrame& parent) -> void {
        if (const auto* rt = at.Object().GetComponent<RectTransform>(); rt && !at.Object().GetComponent<Canvas>()) {
            const ember::UiFrame own = rt->FrameWithin(parent);
            EXPECT_EQ(own.rect, rt->ScreenRect()) << at.Object().Path();
            EXPECT_EQ(own.scale.x, rt->AccumulatedScale().x) << at.Object().Path();
            EXPECT_EQ(own.scale.y, rt->AccumulatedScale().y) << at.Object().Path();
            ++checked;
        }
        const ember::UiFrame mine = RectTransform::ChildFrameWithin(at, parent);
        for (const ember::Transform* child : at.Children()) self(self, *child, mine);
    };
    walk(walk, t.Object("Hud").GetTransform(), ember::UiFrame{});
    EXPECT_EQ(checked, 5);
}

} // namespace
