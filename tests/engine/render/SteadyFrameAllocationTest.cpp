// The per-frame work of the visible state (particles, animator clocks, the camera
// brain, material lookups, pointer hit tests) allocates nothing once warmed up.
#include "engine/animation/Animator.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/platform/Input.hpp"
#include "engine/render/MaterialLibrary.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/ui/UiPointer.hpp"
#include "support/AllocationCounter.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

namespace {

TEST(SteadyFrameAllocationTest, VisibleStateStepsAllocateNothingAfterWarmUp) {
    ember::test::TestEngine t;
    t.LoadScene(R"({"objects": [
      {"name": "Flame", "components": [
        {"type": "Animator", "bools": ["Running"], "triggers": ["Jump"]},
        {"type": "MeshRenderer", "materials": ["A", "Missing"]},
        {"type": "ParticleEffect", "looping": true, "rate": 500, "lifetime": 0.3}]},
      {"name": "Main Camera", "components": [{"type": "Camera"}, {"type": "CameraBrain"}]},
      {"name": "Rig", "components": [{"type": "VirtualCamera", "follow": "Flame", "lookAt": "Flame",
        "followOffset": [0, 3, -6], "damping": 0.3, "noiseAmplitude": 0.1}]},
      {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
        {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}
    ]})");
    ember::MaterialLibrary::Global().Set("A", ember::Material{});
    auto& fx = t.Find<ember::ParticleEffect>("Flame");
    auto& anim = t.Find<ember::Animator>("Flame");
    auto& mr = t.Find<ember::MeshRenderer>("Flame");
    auto& brain = t.Find<ember::CameraBrain>("Main Camera");
    ember::Transform& flame = t.Object("Flame").GetTransform();
    fx.Play();

    auto step = [&](int i) {
        flame.SetPosition({0, 0, static_cast<float>(i)});
        fx.Simulate(0.02f);
        anim.SetTrigger("Jump");
        anim.SetBool("Running", i % 2 == 0);
        anim.Advance(0.02f);
        (void)anim.ConsumeTrigger("Jump");
        brain.Step(0.02f);
        (void)mr.MaterialAt(0);
        (void)mr.MaterialAt(1);
        (void)ember::IsPointerOverBlockingUi(t.Scene(), 0.5f, 0.5f);
        (void)ember::ProcessUiPointer(t.Scene(), ember::PointerState{});
    };
    for (int i = 0; i < 30; ++i) step(i); // warm up: the particle array fills, caches resolve
    ember::test::AllocationScope scope;
    for (int i = 30; i < 130; ++i) step(i);
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_GT(fx.ParticleCount(), 0u);
    ember::MaterialLibrary::Global().Clear();
}

// Switching a parent with children off and on, and a stream of taps through the input
// queue, allocate nothing once the first rounds have grown what they use.
TEST(SteadyFrameAllocationTest, ActivationAndTapsAllocateNothingAfterWarmUp) {
    ember::test::TestEngine t;
    t.LoadScene(R"({"objects": [
      {"name": "Group", "children": [{"name": "A"}, {"name": "B", "children": [{"name": "C"}]}]}
    ]})");
    ember::GameObject& group = t.Object("Group");
    ember::ManualInput input;
    auto round = [&](int i) {
        group.SetActive(i % 2 != 0);
        input.Press(0.5f, 0.5f);
        input.Release();
        input.Sample(0);
        input.Sample(0); // the release waits a frame for its press
        t.Frames(1);
    };
    for (int i = 0; i < 4; ++i) round(i);
    ember::test::AllocationScope scope;
    for (int i = 4; i < 200; ++i) round(i);
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_TRUE(t.Object("Group/B/C").ActiveInHierarchy());
    EXPECT_FALSE(input.Pointer().held);
}

} // namespace
