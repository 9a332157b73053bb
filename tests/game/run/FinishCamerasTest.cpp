// The cameras through a level's phases: the run rig lets go of the flame when the fire
// goes out; the finish rig takes over when the finish starts; after a win the
// post-finish rig takes over, follows for its time and then stands still; the axis lock
// holds chosen coordinates while the rig follows along the others.
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "game/core/Messages.hpp"
#include "game/run/CameraAxisLock.hpp"
#include "game/run/PostFinishCam.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <string>

using namespace emberlane;
using ember::Vec3;
using ember::VirtualCamera;
using ember::test::TestEngine;

namespace {

// Run rig 10, finish rig 20, post-finish rig 30; the post-finish rig keeps its height.
std::string CameraScene(const std::string& postFinish = R"("_followTime": 4)") {
    // The text in postFinish is spliced in after "_vcam" and a comma, so it must hold at least one
    // complete field and no trailing comma. Run Rig already stands at its follow place for the
    // starting flame: (0, 1, 0) plus the offset (0, 3, -6) is (0, 4, -6).
    return R"({"objects": [
  {"name": "Flame", "position": [0, 1, 0]},
  {"name": "Main Camera", "components": [{"type": "Camera"}, {"type": "CameraBrain"}]},
  {"name": "Run Rig", "position": [0, 4, -6], "components": [
    {"type": "VirtualCamera", "follow": "Flame", "lookAt": "Flame", "priority": 10, "followOffset": [0, 3, -6]},
    {"type": "PlayerCam"}]},
  {"name": "Finish Rig", "position": [5, 8, 30], "components": [
    {"type": "VirtualCamera", "lookAt": "Flame", "priority": 20},
    {"type": "FinishCam"}]},
  {"name": "Post Rig", "position": [0, 10, 20], "components": [
    {"type": "VirtualCamera", "follow": "Flame", "lookAt": "Flame", "priority": 30, "followOffset": [0, 5, -8]},
    {"type": "PostFinishCam", "_vcam": "Post Rig", )" + postFinish + R"(},
    {"type": "CameraAxisLock", "m_LockY": true}]}
]})";
}

// Loads the scene and runs one frame before a test touches it, so each test starts from the state
// the rigs have settled into by then.
struct Cams {
    TestEngine t;
    explicit Cams(const std::string& scene = CameraScene()) {
        t.LoadScene(scene);
        t.Frames(1);
    }
    ember::Transform& T(const char* path) { return t.Object(path).GetTransform(); }
    // Gives a printable name even when the brain has no live camera, so a failed comparison shows
    // "none" instead of dereferencing null.
    std::string Live() {
        VirtualCamera* live = t.Find<ember::CameraBrain>("Main Camera").LiveCamera();
        return live ? std::string(live->Name()) : "none";
    }
    bool Active(const char* path) { return t.Object(path).ActiveSelf(); }
    // The flame's transform is the sender of each phase message. Callers that need the rigs to
    // react run a frame afterwards.
    void Game(GameMessage::Type type, ember::Payload data = {}) {
        t.Get().Bus().Publish(GameMessage(&T("Flame"), type, data));
    }
    void Extinguish() { t.Get().Bus().Publish(FireMessage(&T("Flame"), FireMessage::Type::FIRE_EXTINGUISHED)); }
    // Moves the flame and returns where the camera ended up.
    Vec3 CameraAfter(Vec3 flame) {
        // The flame must move before the frame runs; the position read back then belongs to the
        // flame's new place and not to the one before.
        T("Flame").SetPosition(flame);
        t.Frames(1);
        return T("Main Camera").Position();
    }
};

TEST(FinishCamerasTest, TheFinishRigsAreOffFromTheFirstFrameAndTheRunRigIsShown) {
    Cams c;
    EXPECT_FALSE(c.Active("Finish Rig"));
    EXPECT_FALSE(c.Active("Post Rig"));
    EXPECT_EQ(c.Live(), "Run Rig");
    // The flame at (0, 1, 10) plus the offset (0, 3, -6) gives (0, 4, 4).
    EXPECT_EQ(c.CameraAfter({0, 1, 10}), (Vec3{0, 4, 4})) << "the run rig follows the flame";
}

TEST(FinishCamerasTest, EachPhaseHandsTheViewToItsRig) {
    struct Case {
        const char* what;
        bool reachesFinish;
        bool won;
        const char* liveAtTheEnd;
        bool finishRig, postRig;
    };
    // The live rig is not the same as the active ones: after a win both finish rigs are active,
    // and Post Rig shows because its priority of 30 beats 20 and 10.
    const Case cases[] = {
        {"a won level ends on the post-finish rig", true, true, "Post Rig", true, true},
        {"a mini-game lost keeps the finish rig", true, false, "Finish Rig", true, false},
        {"a fire that went out activates neither finish rig", false, false, "Run Rig", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Cams c;
        c.CameraAfter({0, 1, 20});
        if (k.reachesFinish) {
            c.Game(GameMessage::Type::FINISH_GAME_START);
            c.t.Frames(1);
            EXPECT_EQ(c.Live(), "Finish Rig");
        } else {
            c.Extinguish();
        }
        // This goes out in the extinguished case too, with a false result, so a finish message
        // without a win must not switch on either rig.
        c.Game(GameMessage::Type::FINISH_GAME_FINISH, ember::Payload::Bool(k.won));
        // Six seconds outlast the default scene's follow time of 4, so the won case also shows
        // that Post Rig stays live after it has stopped following.
        c.t.Run(6);
        EXPECT_EQ(c.Live(), k.liveAtTheEnd);
        EXPECT_EQ(c.Active("Finish Rig"), k.finishRig);
        EXPECT_EQ(c.Active("Post Rig"), k.postRig);
    }
}

TEST(FinishCamerasTest, TheRunRigStopsWhereTheFireWentOutAndKeepsLooking) {
    Cams c;
    // The rig stops at (0, 4, 14), which is the flame at z 20 plus the offset. Were it still
    // following, the next move to z 30 would bring it to (0, 4, 24).
    const Vec3 stopped = c.CameraAfter({0, 1, 20});
    c.Extinguish();
    EXPECT_EQ(c.CameraAfter({0, 1, 30}), stopped) << "no longer follows";
    EXPECT_EQ(c.t.Find<VirtualCamera>("Run Rig").LookAt(), &c.T("Flame")) << "still looks at the flame";
    const Vec3 toFlame = (Vec3{0, 1, 30} - stopped).Normalized();
    // Both vectors have length 1, so a dot product of 1 means that the camera points straight at
    // the flame, here along (0, -3, 16).
    EXPECT_NEAR(ember::Dot(c.T("Main Camera").Forward(), toFlame), 1.0f, 1e-4f);
}

TEST(FinishCamerasTest, AfterAWinThePostFinishRigFollowsForItsTimeThenStandsStill) {
    Cams c(CameraScene(R"("_followTime": 1)"));
    c.Game(GameMessage::Type::FINISH_GAME_START);
    c.Game(GameMessage::Type::FINISH_GAME_FINISH, ember::Payload::Bool(true));
    // The offset alone would give (1, 6, 32); the lock replaces the 6 with the rig's own height of
    // 10.
    EXPECT_EQ(c.CameraAfter({1, 1, 40}), (Vec3{1, 10, 32})) << "follows in x and z at the locked height";
    c.t.Run(0.5f);
    // The flame's rise to y 3 must not show: the offset gives (2, 8, 42), and the height stays at
    // 10.
    EXPECT_EQ(c.CameraAfter({2, 3, 50}), (Vec3{2, 10, 42})) << "still following inside its time";
    // With the 0.5 s before it this passes the follow time of 1 s, so the two flame positions
    // after it must give the same camera place.
    c.t.Run(0.6f);
    const Vec3 still = c.CameraAfter({3, 1, 60});
    EXPECT_EQ(c.CameraAfter({9, 1, 90}), still) << "let go after its time";
    EXPECT_EQ(c.Live(), "Post Rig");
}

TEST(FinishCamerasTest, TheAxisLockPinsOnlyTheChosenCoordinates) {
    struct Case {
        const char* lock;
        Vec3 expected; // camera for a flame at (4, 2, 50) with a (0, 3, -6) offset
    };
    // Without a lock the camera stands at (4, 2, 50) + (0, 3, -6) = (4, 5, 44), as in the last
    // row. The other rows replace the locked coordinates; x or y locked without a position of its
    // own is expected at 10.
    const Case cases[] = {
        {R"("m_LockX": true)", {10, 5, 44}},
        {R"("m_LockY": true)", {4, 10, 44}},
        {R"("m_LockZ": true, "m_ZPosition": -3)", {4, 5, -3}},
        {R"("m_LockX": true, "m_XPosition": 0, "m_LockY": true, "m_YPosition": 6)", {0, 6, 44}},
        {"", {4, 5, 44}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lock);
        TestEngine t;
        // The comma is added only when there is lock text, since the empty case would otherwise
        // leave a dangling comma in the JSON.
        t.LoadScene(std::string(R"({"objects": [
          {"name": "Flame", "position": [4, 2, 50]},
          {"name": "Main Camera", "components": [{"type": "Camera"}, {"type": "CameraBrain"}]},
          {"name": "Rig", "components": [
            {"type": "VirtualCamera", "follow": "Flame", "lookAt": "Flame", "followOffset": [0, 3, -6]},
            {"type": "CameraAxisLock")") + (*k.lock ? ", " : "") + k.lock + "}]}]}");
        t.Frames(1);
        const ember::Transform& cam = t.Object("Main Camera").GetTransform();
        EXPECT_EQ(cam.Position(), k.expected);
        // The aim runs after the pin and looks at the flame from the pinned place.
        const Vec3 toFlame = (Vec3{4, 2, 50} - k.expected).Normalized();
        EXPECT_NEAR(ember::Dot(cam.Forward(), toFlame), 1.0f, 1e-4f);
    }
}

} // namespace
