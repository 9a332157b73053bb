// Virtual cameras: the brain shows the active rig of highest priority (the latest
// activated on a tie), runs only that rig's pipeline, and extensions see each stage in
// order: a body-stage pin holds the camera's height while it follows in x and z.
#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/CameraExtension.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

using ember::CameraBrain;
using ember::Vec3;
using ember::VirtualCamera;
using ember::test::TestEngine;

namespace {

// Pins y after the body stage and records the stages and the height each one saw.
class PinHeight final : public ember::CameraExtension {
    EMBER_COMPONENT(PinHeight)
public:
    float height = 10;
    std::vector<std::pair<int, float>> seen;
    void PostPipelineStageCallback(VirtualCamera&, int stage, ember::CameraState& state, float) override {
        if (stage == kBodyStage) state.rawPosition.y = height;
        seen.emplace_back(stage, state.rawPosition.y);
    }
};

const char* kScene = R"({"objects": [
  {"name": "Flame", "position": [0, 1, 0]},
  {"name": "Main Camera", "components": [{"type": "Camera", "fieldOfView": 55}, {"type": "CameraBrain"}]},
  {"name": "RunCam", "position": [0, 4, -6], "components": [
    {"type": "VirtualCamera", "follow": "Flame", "lookAt": "Flame", "priority": 10, "followOffset": [0, 3, -6]}]},
  {"name": "FinishCam", "active": false, "position": [5, 8, 30], "components": [
    {"type": "VirtualCamera", "lookAt": "Flame", "priority": 20, "fieldOfView": 40}]},
  {"name": "SideCam", "active": false, "position": [-9, 2, 0], "components": [
    {"type": "VirtualCamera", "priority": 20}]}
]})";

class CameraBrainTest : public ::testing::Test {
protected:
    void SetUp() override { t.LoadScene(kScene); }
    ember::Transform& T(const char* path) { return t.Object(path).GetTransform(); }
    void ExpectNear(Vec3 a, Vec3 b, const char* what) {
        EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
    }
    TestEngine t;
};

TEST_F(CameraBrainTest, BodyStagePinHoldsHeightWhileFollowingInXAndZ) {
    auto& pin = t.Object("RunCam").AddComponent<PinHeight>();
    const Vec3 path[] = {{0, 1, 0}, {1.5f, 1, 4}, {-1.5f, 2.5f, 9}, {0, 0.2f, 15}};
    for (const Vec3& p : path) {
        T("Flame").SetPosition(p);
        pin.seen.clear();
        t.Frames(1);
        ExpectNear(T("Main Camera").Position(), {p.x, 10, p.z - 6}, "camera follows in x and z at the pinned height");
        // Every stage after the body sees the pinned height; the aim used it.
        EXPECT_EQ(pin.seen, (std::vector<std::pair<int, float>>{{0, 10.0f}, {1, 10.0f}, {2, 10.0f}}));
        const Vec3 toFlame = (p - T("Main Camera").Position()).Normalized();
        EXPECT_NEAR(ember::Dot(T("Main Camera").Forward(), toFlame), 1.0f, 1e-4f);
    }
    EXPECT_EQ(t.Find<ember::Camera>("Main Camera").fieldOfView, 60.0f); // the rig's
}

TEST_F(CameraBrainTest, HighestPriorityActiveRigIsShownAndOnlyItsPipelineRuns) {
    auto& brain = t.Find<CameraBrain>("Main Camera");
    t.Frames(1);
    EXPECT_EQ(brain.LiveCamera(), &t.Find<VirtualCamera>("RunCam"));
    ExpectNear(T("Main Camera").Position(), {0, 4, -6}, "run rig");

    t.Object("FinishCam").SetActive(true);
    T("Flame").SetPosition({2, 1, 20});
    t.Frames(1);
    EXPECT_EQ(brain.LiveCamera(), &t.Find<VirtualCamera>("FinishCam"));
    ExpectNear(T("Main Camera").Position(), {5, 8, 30}, "finish rig has no follow target: stays put");
    EXPECT_EQ(t.Find<ember::Camera>("Main Camera").fieldOfView, 40.0f);
    // The run rig is not live: it keeps its last state though its target moved.
    ExpectNear(T("RunCam").Position(), {0, 4, -6}, "idle rig");

    // Equal priority: the one activated last wins.
    t.Object("SideCam").SetActive(true);
    t.Frames(1);
    EXPECT_EQ(brain.LiveCamera(), &t.Find<VirtualCamera>("SideCam"));
    t.Object("FinishCam").SetActive(false);
    t.Object("FinishCam").SetActive(true);
    t.Frames(1);
    EXPECT_EQ(brain.LiveCamera(), &t.Find<VirtualCamera>("FinishCam"));

    // Back to the run rig, which catches up with its target.
    t.Object("FinishCam").SetActive(false);
    t.Object("SideCam").SetActive(false);
    t.Frames(1);
    EXPECT_EQ(brain.LiveCamera(), &t.Find<VirtualCamera>("RunCam"));
    ExpectNear(T("Main Camera").Position(), {2, 4, 14}, "run rig again");
}

TEST_F(CameraBrainTest, ClearedFollowStaysWhereItStoppedAndDampingEases) {
    auto& rig = t.Find<VirtualCamera>("RunCam");
    T("Flame").SetPosition({0, 1, 10});
    t.Frames(1);
    rig.ClearFollow();
    EXPECT_EQ(rig.Follow(), nullptr);
    T("Flame").SetPosition({0, 1, 50});
    t.Frames(3);
    ExpectNear(T("Main Camera").Position(), {0, 4, 4}, "let go");
    EXPECT_EQ(rig.LookAt(), &T("Flame")); // still looks at the flame

    rig.SetFollow(&T("Flame"));
    rig.damping = 0.5f;
    t.Frames(1, 0.1f);
    const float z1 = T("Main Camera").Position().z;
    EXPECT_GT(z1, 4.0f);
    EXPECT_LT(z1, 44.0f);
    t.Frames(200, 0.1f);
    EXPECT_NEAR(T("Main Camera").Position().z, 44.0f, 1e-3f);
}

} // namespace
