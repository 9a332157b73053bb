/*
 * Gathers one busy scene for drawing, both its world and its HUD, and counts the heap allocations
 * of one more gather. The gatherers and the draws they fill live through the whole test, so the
 * capacity grown in the first rounds is still there for the counted one.
 */
#include "render/HudFont.hpp"
#include "render/SceneGather.hpp"
#include "render/UiGather.hpp"
#include "support/AllocationCounter.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

namespace emberlane::render {
namespace {

// Once its buffers have grown to the scene, reading a frame allocates nothing.
TEST(GatherAllocation, ASteadyFrameIsGatheredWithoutAllocating) {
    ember::test::TestEngine t;
    t.LoadScene(R"({"name":"Steady","look":{"fog":true},"objects":[
      {"name":"Cam","position":[0,2,-5],"components":[{"type":"Camera"}]},
      {"name":"A","position":[0,0,3],"components":[{"type":"MeshRenderer","mesh":"Sphere","castGlow":true}]},
      {"name":"B","position":[1,0,5],"components":[{"type":"MeshRenderer","mesh":"Box"}]},
      {"name":"R","position":[2,0,6],"components":[{"type":"MeshRenderer","mesh":"Rock"}]},
      {"name":"Fx","position":[0,0,4],"components":[{"type":"ParticleEffect","looping":true,"playOnAwake":true,"rate":30}]},
      {"name":"HUD","components":[{"type":"Canvas"}],"children":[
        {"name":"Bar","components":[{"type":"RectTransform","size":[600,60,0]},{"type":"Slider","value":0.5}]},
        {"name":"Label","components":[{"type":"RectTransform","size":[600,100,0]},{"type":"Text","text":"LEVEL 12"}]},
        {"name":"Icon","components":[{"type":"RectTransform"},{"type":"Image","sprite":"coin"}]}]}]})");
    std::string error;
    const auto font = LoadHudFont(EMBERLANE_ASSETS, EMBERLANE_ASSETS, &error);
    ASSERT_TRUE(font) << error;
    SceneGather scene;
    UiGather ui;
    SceneDraw sceneDraw;
    UiDraw uiDraw;
    t.Frames(30); // particles reach their steady count
    // Frames pass between the rounds, so the buffers also meet changing particles before the
    // count.
    for (int i = 0; i < 3; ++i) {
        scene.Gather(t.Scene(), 720, 1280, sceneDraw);
        ui.Gather(t.Scene(), *font, 720, 1280, uiDraw);
        t.Frames(1);
    }
    // An empty draw would allocate nothing either, and the count would prove nothing.
    ASSERT_FALSE(sceneDraw.instances.empty());
    ASSERT_FALSE(uiDraw.Empty());
    // Opened last, so that loading, warming up and the checks above stay out of the count.
    ember::test::AllocationScope scope;
    scene.Gather(t.Scene(), 720, 1280, sceneDraw);
    ui.Gather(t.Scene(), *font, 720, 1280, uiDraw);
    EXPECT_EQ(scope.Count(), 0u);
}

} // namespace
} // namespace emberlane::render
