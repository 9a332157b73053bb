/*
 * Checks the vertices and indices that a UiGather makes from a JSON scene: where quads land in
 * framebuffer pixels, their shape, their colour and their place in the draw order. Most tests load
 * a scene, call the fixture's Gather and read the UiDraw it fills, four vertices to a quad. A
 * later Gather replaces that draw, so a value to be compared across two calls is copied out first.
 * The safe insets are static state of Canvas that outlives a fixture, which is why they go back to
 * zero around each test.
 */
#include "render/UiGather.hpp"

#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/ui/ShowNHideMove.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "render/HudFont.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace emberlane::render {
namespace {

class UiGatherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ember::Canvas::SetSafeInsets(0, 0, 0, 0);
        std::string error;
        // Loaded by the first test that runs and shared by the later ones in the process; font can
        // point at it because a function static outlives each fixture.
        static const FontAtlas atlas = *LoadHudFont(EMBERLANE_ASSETS, EMBERLANE_ASSETS, &error);
        font = &atlas;
    }
    void TearDown() override { ember::Canvas::SetSafeInsets(0, 0, 0, 0); }
    void Gather(float w = 540, float h = 960) {
        // One frame runs between a test's change and the gather, so the draw shows the scene one
        // frame further on.
        t.Frames(1);
        gather.Gather(t.Scene(), *font, w, h, draw);
    }
    // The framebuffer box of the quad that starts at vertex 4 * quad.
    UiBox Quad(std::size_t quad) const {
        // Vertices 0 and 2 are the low and the high corner, which gives a true box only while the
        // quad is not turned. The quad must exist, so tests that depend on a count assert it
        // beforehand.
        const UiVertex* v = &draw.vertices[quad * 4];
        return {v[0].x, v[0].y, v[2].x, v[2].y};
    }
    ember::test::TestEngine t;
    UiGather gather;
    UiDraw draw;
    const FontAtlas* font = nullptr;
};

// Both strings are pasted into the JSON as they are. Children are objects separated by commas,
// while canvas follows the component's type directly and so has to begin with a comma, as in
// ,"sortOrder":5.
std::string Hud(const std::string& children, const std::string& canvas = "") {
    return R"({"name":"Ui","objects":[{"name":"HUD","components":[{"type":"Canvas")" + canvas + R"(}],"children":[)" +
           children + "]}]}";
}

TEST_F(UiGatherTest, ReferencePixelsStretchOverTheFramebuffer) {
    t.LoadScene(Hud(R"({"name":"Box","components":[{"type":"RectTransform","anchor":[0,0,0],"pivot":[0,0,0],
      "size":[540,192,0]},{"type":"Image","color":"#ff0000"}]})"));
    // The scale is 540 / 1080 = 0.5, so the 540 x 192 box comes out as 270 x 96, starting at the
    // origin because anchor and pivot are both zero.
    Gather(540, 960); // half the 1080 x 1920 reference
    ASSERT_EQ(draw.vertices.size(), 4u);
    const UiBox b = Quad(0);
    EXPECT_FLOAT_EQ(b.x0, 0);
    EXPECT_FLOAT_EQ(b.y0, 0);
    EXPECT_FLOAT_EQ(b.x1, 270);
    EXPECT_FLOAT_EQ(b.y1, 96);
    EXPECT_EQ(draw.vertices[0].kind, static_cast<float>(UiShape::Rect));
    EXPECT_EQ(draw.vertices[0].r, 1);
}

TEST_F(UiGatherTest, SafeInsetsMoveAnchoredElementsInwards) {
    t.LoadScene(Hud(R"({"name":"Top","components":[{"type":"RectTransform","anchor":[0.5,1,0],"pivot":[0.5,1,0],
      "size":[100,100,0]},{"type":"Image"}]})"));
    Gather(1080, 1920);
    const float top = Quad(0).y1;
    // The second inset is the top one. Since y grows upwards, an element hung from the top edge
    // moves to a y that is smaller by the whole 120 pixels.
    ember::Canvas::SetSafeInsets(0, 120, 0, 0);
    Gather(1080, 1920);
    EXPECT_FLOAT_EQ(Quad(0).y1, top - 120);
}

TEST_F(UiGatherTest, SpritesPickTheirShapes) {
    // The last entry pins the fallback: a name that matches no shape gives a plain rectangle.
    const std::pair<const char*, UiShape> cases[] = {{"rect", UiShape::Rect},   {"round", UiShape::Round},
                                                     {"circle", UiShape::Circle}, {"coin", UiShape::Coin},
                                                     {"flame", UiShape::Flame}, {"ring", UiShape::Ring},
                                                     {"glow", UiShape::Glow},   {"mark", UiShape::Mark},
                                                     {"nonsense", UiShape::Rect}};
    for (const auto& [name, shape] : cases) EXPECT_EQ(ShapeOfSprite(name), shape) << name;
}

TEST_F(UiGatherTest, AMarkImageShowsTheFlamesMarkAndNothingWithoutOne) {
    t.LoadScene(Hud(R"({"name":"Mark","components":[{"type":"RectTransform","size":[40,40,0]},
      {"type":"Image","sprite":"mark"}]})"));
    Gather(1080, 1920);
    EXPECT_TRUE(draw.Empty()); // no flame mark (or marks switched off)
    // The mark is set on the gather and not in the scene, so the same scene now yields one quad.
    // Its kind says that it is a mark, and p3 carries which shape to draw.
    gather.SetPlayerMark(static_cast<int>(SpriteShape::Triangle));
    Gather(1080, 1920);
    ASSERT_EQ(draw.vertices.size(), 4u);
    EXPECT_EQ(draw.vertices[0].kind, static_cast<float>(UiShape::Mark));
    EXPECT_EQ(draw.vertices[0].p3, static_cast<float>(SpriteShape::Triangle));
}

TEST_F(UiGatherTest, SliderFillsFromTheLeftByItsValue) {
    t.LoadScene(Hud(R"({"name":"Bar","components":[{"type":"RectTransform","anchor":[0,0,0],"pivot":[0,0,0],
      "size":[1000,100,0]},{"type":"Slider","value":0.25}]})"));
    Gather(1080, 1920);
    ASSERT_EQ(draw.vertices.size(), 8u); // background, fill
    const UiBox bg = Quad(0), fill = Quad(1);
    EXPECT_FLOAT_EQ(bg.x1 - bg.x0, 1000);
    EXPECT_NEAR(fill.x0 - bg.x0, 12, 1e-3);
    // The fill is inset by 12 at both ends, which leaves 1000 - 24 = 976 to share out. A value of
    // 0.25 therefore gives a fill 244 wide that starts 12 from the background's left edge.
    EXPECT_NEAR(fill.x1 - fill.x0, 0.25f * (1000 - 24), 1e-3);
    t.Find<ember::Slider>("HUD/Bar").SetValue(0);
    Gather(1080, 1920);
    EXPECT_EQ(draw.vertices.size(), 4u); // an empty bar has no fill
}

TEST_F(UiGatherTest, TextIsCentredAndGrowsWithItsSize) {
    t.LoadScene(Hud(R"({"name":"Label","components":[{"type":"RectTransform","anchor":[0.5,0.5,0],
      "size":[800,200,0]},{"type":"Text","text":"LEVEL 3","fontSize":64}]})"));
    Gather(1080, 1920);
    ASSERT_EQ(draw.vertices.size(), 6u * 4u); // six glyphs; the space draws nothing
    float lo = 1e9f, hi = -1e9f;
    for (const UiVertex& v : draw.vertices) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
    // The limits are the outer edges of the glyph quads, and the first and last glyphs differ, so
    // the middle is compared within 6 pixels and not exactly.
    EXPECT_NEAR((lo + hi) / 2, 540, 6);
    EXPECT_EQ(draw.vertices[0].kind, static_cast<float>(UiShape::Text));
    const float width = hi - lo;
    // Twice the reference size doubles the scale, so the same label must come out about twice as
    // wide.
    Gather(2160, 3840);
    lo = 1e9f, hi = -1e9f;
    for (const UiVertex& v : draw.vertices) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
    EXPECT_NEAR(hi - lo, 2 * width, 1.0);
}

TEST_F(UiGatherTest, HigherSortOrdersDrawLaterAndInactiveElementsNotAtAll) {
    // Two canvases are needed here, so the scene is written out in full. Top comes first in the
    // file but has the higher sort order, so a gather that followed file order would fail the
    // colour checks.
    t.LoadScene(R"({"name":"Ui","objects":[
      {"name":"Top","components":[{"type":"Canvas","sortOrder":5}],"children":[
        {"name":"A","components":[{"type":"RectTransform"},{"type":"Image","color":"#0000ff"}]}]},
      {"name":"Bottom","components":[{"type":"Canvas","sortOrder":0}],"children":[
        {"name":"B","components":[{"type":"RectTransform"},{"type":"Image","color":"#ff0000"}]},
        {"name":"C","active":false,"components":[{"type":"RectTransform"},{"type":"Image"}]},
        {"name":"D","components":[{"type":"RectTransform"},{"type":"Image","color":"#00000000"}]}]}]})");
    Gather();
    // Of the four images only A and B leave a quad: C is inactive and D has an alpha of zero.
    ASSERT_EQ(draw.vertices.size(), 8u);
    EXPECT_EQ(draw.vertices[0].r, 1); // Bottom's red first
    EXPECT_EQ(draw.vertices[4].b, 1); // then Top's blue
}

TEST_F(UiGatherTest, TurnedElementsTurnAboutTheirPivot) {
    t.LoadScene(Hud(R"({"name":"Spin","rotation":[0,0,90],"components":[{"type":"RectTransform","anchor":[0.5,0.5,0],
      "size":[200,100,0]},{"type":"Image"}]})"));
    Gather(1080, 1920);
    float lo = 1e9f, hi = -1e9f;
    // The extent is taken over all four corners because Quad would mislead here. A quarter turn
    // takes the corner (-100, -50) to (50, -100) and (100, 50) to (-50, 100), so vertex 0 lies to
    // the right of vertex 2.
    for (const UiVertex& v : draw.vertices) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
    EXPECT_NEAR(hi - lo, 100, 1e-3); // 200 wide turned upright
    EXPECT_NEAR((lo + hi) / 2, 540, 1e-3);
}

TEST_F(UiGatherTest, ChildrenTurnWithTheirParentAboutItsPivot) {
    // A ray 100 px right of a hub turned a quarter: it ends up 100 px above the hub, upright.
    t.LoadScene(Hud(R"({"name":"Hub","rotation":[0,0,90],"components":[{"type":"RectTransform","size":[10,10,0]}],
      "children":[{"name":"Ray","position":[100,0,0],"components":[{"type":"RectTransform","size":[40,20,0]},
      {"type":"Image"}]}]})"));
    Gather(1080, 1920);
    ASSERT_EQ(draw.vertices.size(), 4u);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const UiVertex& v : draw.vertices) x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    // The turn takes the offset (100, 0) to (0, 100), so the ray's middle lands on (540, 1060).
    // The middle checks that the position follows the parent, and the 20 x 40 extent checks that
    // the ray's own quad turns too.
    EXPECT_NEAR((x0 + x1) / 2, 540, 1e-3);
    EXPECT_NEAR((y0 + y1) / 2, 960 + 100, 1e-3);
    EXPECT_NEAR(x1 - x0, 20, 1e-3);
    EXPECT_NEAR(y1 - y0, 40, 1e-3);
}

TEST_F(UiGatherTest, ScaleAndAlphaComeFromTheElementsTransformAndColour) {
    // A flying coin half grown and a fading label: both drawn as they stand.
    t.LoadScene(Hud(R"({"name":"Coin","scale":[0.5,0.5,0.5],"components":[{"type":"RectTransform","size":[80,80,0]},
      {"type":"Image","sprite":"coin","color":[1,0.8,0.2,0.25]}]})"));
    Gather(1080, 1920);
    ASSERT_EQ(draw.vertices.size(), 4u);
    const UiBox b = Quad(0);
    // 80 * 0.5 = 40 on each side, as the framebuffer has the reference size and adds no scale of
    // its own.
    EXPECT_FLOAT_EQ(b.x1 - b.x0, 40);
    EXPECT_FLOAT_EQ(b.y1 - b.y0, 40);
    EXPECT_FLOAT_EQ(draw.vertices[0].a, 0.25f);
    EXPECT_EQ(draw.vertices[0].kind, static_cast<float>(UiShape::Coin));
}

TEST_F(UiGatherTest, TheGamesHudStaysInsideTheSafeAreaOfANotchedPhone) {
    // The level's HUD from its prefab, on a phone with a notch at the top and a home bar
    // at the bottom: every panel shown during a run lies inside the insets.
    t.LoadScene(R"({"name":"Ui","objects":[{"name":"Start"},{"prefab":"hud","name":"HUD"}]})");
    t.Frames(1);
    for (const char* panel : {"HUD/FireScreen", "HUD/LevelScreen", "HUD/MoneyScreen"})
        (void)t.Find<emberlane::ShowNHideMove>(panel).Show(true);
    // Set before the gather, whose frame and layout then run with a top inset of 130 and a bottom
    // inset of 60.
    ember::Canvas::SetSafeInsets(0, 130, 0, 60);
    Gather(1080, 1920);
    // More than ten quads must be drawn, so the bounds below are not checked on a HUD that shows
    // next to nothing.
    ASSERT_GT(draw.vertices.size(), 40u);
    for (const char* element : {"HUD/FireScreen/Fire/Bar", "HUD/LevelScreen/Level", "HUD/LevelScreen/Progress",
                                "HUD/MoneyScreen/Money", "HUD/MoneyScreen/Money/Count"}) {
        const ember::UiRect r = t.Find<ember::RectTransform>(element).ScreenRect();
        EXPECT_LE(r.Top(), 1920 - 130) << element;
        EXPECT_GE(r.Left(), 0) << element;
        EXPECT_LE(r.Right(), 1080) << element;
    }
}

// Texts laid out once are kept while nothing they were laid out from changes: whatever
// changes, each frame's draw is the one a gather that keeps nothing makes, byte for byte.
TEST_F(UiGatherTest, KeptTextLayoutsDrawWhatAFreshGatherDraws) {
    t.LoadScene(Hud(R"({"name":"Title","components":[{"type":"RectTransform","size":[700,200,0]},
      {"type":"Text","text":"A LONG TITLE THAT WRAPS","fontSize":90,"minFontSize":40}]},
      {"name":"Spin","components":[{"type":"RectTransform","size":[300,100,0]}],"children":[
        {"name":"Count","position":[0,-300,0],"components":[{"type":"RectTransform","size":[300,100,0]},
          {"type":"Text","text":"12","fontSize":64,"alignment":"Right"}]}]})"));
    auto& title = t.Find<ember::Text>("HUD/Title");
    auto& count = t.Find<ember::Text>("HUD/Spin/Count");
    ember::Transform& spin = t.Object("HUD/Spin").GetTransform();
    // The changes add up: each one works on the scene as the earlier ones left it. The empty first
    // step gives the fixture's gather its first layouts, which the later steps then have to renew
    // or keep correctly. Moving and turning Spin reaches Count only through its parent, without
    // touching the text itself.
    const std::function<void()> changes[] = {
        [] {},
        [&] { count.SetText("13"); },
        [&] { count.SetText("1300"); },
        [&] { title.fontSize = 70; },
        [&] { title.wrap = false; },
        [&] { count.alignment = ember::TextAlignment::Left; },
        [&] { title.color = {1, 0, 0, 0.5f}; },
        [&] { spin.SetLocalPosition({25.5f, 10, 0}); },
        [&] { spin.SetLocalEulerAngles({0, 0, 30}); },
        [&] { spin.SetLocalEulerAngles({0, 180, 0}); },
        [&] { title.Object().SetActive(false); }, // the next text takes its place
        [&] { title.Object().SetActive(true); },
        [&] { count.SetText(""); },
        [&] { count.SetText("7"); },
    };
    int i = 0;
    for (const auto& change : changes) {
        change();
        Gather(1080, 1920);
        // Made anew for each step, so it has no kept layouts, while the fixture's gather lives
        // through all of them. It reads the scene without running another frame, so both gathers
        // see the same state.
        UiGather fresh;
        UiDraw expected;
        fresh.Gather(t.Scene(), *font, 1080, 1920, expected);
        ASSERT_FALSE(draw.Empty());
        // Equal sizes are asserted first because the memcmp below reads as many bytes from both
        // buffers. It compares bit patterns, so even the smallest rounding difference in a kept
        // layout fails.
        ASSERT_EQ(draw.vertices.size(), expected.vertices.size()) << "change " << i;
        EXPECT_EQ(std::memcmp(draw.vertices.data(), expected.vertices.data(), draw.vertices.size() * sizeof(UiVertex)), 0)
            << "change " << i;
        EXPECT_EQ(draw.indices, expected.indices) << "change " << i;
        ++i;
    }
}

} // namespace
} // namespace emberlane::render
