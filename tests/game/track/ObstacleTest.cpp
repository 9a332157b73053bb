// Plain obstacles, gaps and nests through small scenes: a flame that rides a lane
// object (keeper, flame follower, collider), a bystander collider, and the obstacles
// along the z axis. Objects are moved into an obstacle's volume and the physics step
// reports the contact.
#include "engine/physics/Collider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "game/core/Messages.hpp"
#include "game/fire/FireKeeper.hpp"
#include "game/track/GapObstacle.hpp"
#include "game/track/Lantern.hpp"
#include "game/track/NestObstacle.hpp"
#include "game/track/Obstacle.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

using namespace emberlane;
using ember::HapticPattern;
using ember::Payload;
using ember::Vec3;
using ember::test::TestEngine;
using ::testing::ElementsAre;

namespace {

constexpr float kDt = 0.02f;

// `flameExtras` adds components to the flame (its follower); `objects` adds obstacles.
std::string ObstacleScene(const std::string& flameExtras, const std::string& objects) {
    return R"({ "name": "Obstacles", "objects": [
      { "name": "Lane", "children": [
        { "name": "Flame", "components": [
            { "type": "FireKeeper", "_fireDecaySpeed": 0.01, "_fireTransform": "Lane/Flame/Visual", "_rageFire": "Lane/Flame/Rage" },
            { "type": "SphereCollider", "radius": 0.3, "moving": true } )" +
           flameExtras + R"( ],
          "children": [ { "name": "Visual" }, { "name": "Rage", "active": false } ] } ] },
      { "name": "Bystander", "position": [0, 0, -5], "components": [ { "type": "SphereCollider", "radius": 0.3, "moving": true } ] } )" +
           objects + "] }";
}

const std::string kFollowing = R"(, { "type": "Following" })";

const std::string kRock = R"(, { "name": "Rock", "position": [0, 0, 5], "components": [
    { "type": "Obstacle", "_hitFx": "Rock/Hit" }, { "type": "BoxCollider" } ],
  "children": [ { "name": "Hit", "components": [ { "type": "ParticleEffect" } ] } ] })";

std::string Gap(const std::string& curve) {
    return R"(, { "name": "Gap", "position": [0, 0, 5], "components": [
        { "type": "GapObstacle", "_fallingTime": 1, "_fallDistance": 10, "_curve": )" +
           curve + R"( }, { "type": "BoxCollider" } ] })";
}

std::string Nest(const char* left, const char* right, float flyTime) {
    return std::string(R"(, { "name": "Nest", "position": [0, 0, 5], "components": [
        { "type": "NestObstacle", "_hitFx": "Nest/Hit", "_nestModel": "Nest/Model", "_nestBird": "Nest/Bird",
          "_flyingBird": "Nest/Flying", "_leftEdge": "Nest/Left", "_rightEdge": "Nest/Right", "_flySpeed": 1, "_flyTime": )") +
           std::to_string(flyTime) + R"( },
        { "type": "BoxCollider" } ],
      "children": [
        { "name": "Hit", "components": [ { "type": "ParticleEffect" } ] },
        { "name": "Model", "components": [ { "type": "MeshRenderer" } ] },
        { "name": "Bird" },
        { "name": "Flying", "active": false, "position": [0, 1, 0] },
        { "name": "Left", "position": )" +
           left + R"( },
        { "name": "Right", "position": )" +
           right + R"( } ] })";
}

struct ObstacleTest : ::testing::Test {
    TestEngine t;
    std::vector<float> decreases;
    ember::SubscriptionBag listening;

    void Load(const std::string& flameExtras, const std::string& objects) {
        t.Get()
            .Bus()
            .Receive<FireMessage>()
            .Where([](const FireMessage& m) { return m.type == FireMessage::Type::DECREASE_FIRE; })
            .Subscribe([this](const FireMessage& m) { decreases.push_back(m.data.ToFloat()); })
            .AddTo(listening);
        t.LoadScene(ObstacleScene(flameExtras, objects));
        t.Frames(1, kDt);
    }
    FireKeeper& Keeper() { return t.Find<FireKeeper>("Lane/Flame"); }
    void StartGame() { t.Get().Bus().Publish(GameMessage(nullptr, GameMessage::Type::START_GAME)); }
    // Moves an object (the flame moves with its lane) to z and runs the contact frame.
    void MoveTo(const char* object, float z) {
        t.Object(object).GetTransform().SetPosition({0, 0, z});
        t.Frames(1, kDt);
    }
    bool HitPlayed(const char* obstacle) {
        return t.Find<ember::ParticleEffect>(std::string(obstacle) + "/Hit").IsPlaying();
    }
};

// Rage mode through the keeper itself: an increase to 1 from a lantern.
void EnterRage(TestEngine& t) {
    auto& lantern = t.Scene().CreateObject("Feeder");
    auto& component = lantern.AddComponent<Lantern>();
    t.Get().Bus().Publish(FireMessage(&component, FireMessage::Type::INCREASE_FIRE, Payload::Float(1)));
}

struct PlainCase {
    bool rage;
    std::vector<float> published;
    float fire;
};

class PlainObstacle : public ObstacleTest, public ::testing::WithParamInterface<PlainCase> {};

TEST_P(PlainObstacle, TakesItsDecrementUnlessRagingAndAlwaysPlaysEffectAndHaptic) {
    Load("", kRock);
    if (GetParam().rage) EnterRage(t);
    const float before = Keeper().Value();
    MoveTo("Lane", 5);
    EXPECT_EQ(decreases, GetParam().published);
    EXPECT_NEAR(before - Keeper().Value(), GetParam().fire, 2 * 0.01f * kDt + 1e-6f);
    EXPECT_THAT(t.haptics.Played(), ElementsAre(HapticPattern::Failure));
    EXPECT_TRUE(HitPlayed("Rock"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainObstacle,
                         ::testing::Values(PlainCase{false, {0.2f}, 0.2f}, PlainCase{true, {}, 0.0f}));

TEST_F(ObstacleTest, EveryEntryIsAHit) {
    Load("", kRock);
    MoveTo("Lane", 5);
    MoveTo("Lane", 0);
    MoveTo("Lane", 5);
    EXPECT_THAT(decreases, ElementsAre(0.2f, 0.2f));
    EXPECT_EQ(t.haptics.Played().size(), 2u);
}

// The bystander (no keeper, no follower) walks into a rock, a gap and a nest standing
// together; each obstacle sees the contact and leaves everything as it was.
TEST_F(ObstacleTest, AColliderWithoutAFireKeeperChangesNothing) {
    Load(kFollowing, kRock + Gap(R"("linear")") + Nest("[-1, 2, 5]", "[1, 2, 5]", 1));
    std::vector<std::string> touched;
    for (const char* obstacle : {"Rock", "Gap", "Nest"})
        t.Object(obstacle)
            .TriggerEnter()
            .Subscribe([&touched, obstacle](ember::Collider& other) {
                touched.push_back(std::string(obstacle) + " by " + other.Object().Name());
            })
            .AddTo(listening);
    MoveTo("Bystander", 5);
    ASSERT_THAT(touched, ::testing::UnorderedElementsAre("Rock by Bystander", "Gap by Bystander", "Nest by Bystander"));
    t.Frames(100, kDt);
    EXPECT_TRUE(decreases.empty());
    EXPECT_TRUE(t.haptics.Played().empty());
    EXPECT_FALSE(HitPlayed("Rock"));
    EXPECT_FALSE(HitPlayed("Nest"));
    EXPECT_TRUE(t.Object("Nest").ActiveSelf());
    EXPECT_TRUE(t.Object("Nest/Bird").ActiveSelf());
    EXPECT_TRUE(t.Find<ember::MeshRenderer>("Nest/Model").Enabled());
    EXPECT_EQ(t.Object("Bystander").GetTransform().Position(), Vec3(0, 0, 5)) << "nothing made it fall";
}

TEST_F(ObstacleTest, AGapIgnoresAFlameWithoutAFollower) {
    Load("", Gap(R"("linear")"));
    MoveTo("Lane", 5);
    t.Frames(60, kDt);
    EXPECT_TRUE(decreases.empty());
    EXPECT_GT(Keeper().Value(), 0.0f);
    EXPECT_EQ(t.Object("Lane/Flame").GetTransform().Position(), Vec3(0, 0, 5));
}

struct FallCase {
    const char* curve;
    float dropAtHalf;
    float dropAtEnd;
};

class GapFall : public ObstacleTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(GapFall, TakesTheWholeFireEvenInRageAndDropsTheFlameByItsCurve) {
    Load(kFollowing, Gap(GetParam().curve));
    StartGame();
    EnterRage(t);
    ASSERT_TRUE(Keeper().IsRage());
    MoveTo("Lane", 5);
    EXPECT_THAT(decreases, ElementsAre(1.0f));
    EXPECT_EQ(Keeper().Value(), 0.0f);
    EXPECT_TRUE(t.haptics.Played().empty()) << "a gap plays no haptic";

    // The follower holds the flame on its lane until the extinction at the next frame;
    // from then on the fall shows. Half a second after the hit (within one frame's
    // travel, as the shared runner may give the fall two steps in the frame of the hit):
    ember::Transform& flame = t.Object("Lane/Flame").GetTransform();
    t.Frames(24, kDt);
    EXPECT_NEAR(flame.Position().y, -GetParam().dropAtHalf, GetParam().dropAtEnd * kDt + 1e-3f);
    t.Frames(40, kDt);
    EXPECT_NEAR(flame.Position().y, -GetParam().dropAtEnd, 1e-4);
    EXPECT_NEAR(flame.Position().z, 5.0f, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, GapFall,
                         ::testing::Values(FallCase{R"("linear")", 5.0f, 10.0f},
                                           // Reaches only one half: the flame ends half-way down.
                                           FallCase{"[[0, 0, 0.5, 0.5], [1, 0.5, 0.5, 0.5]]", 2.5f, 5.0f},
                                           // Overshoots: clamped to the full distance.
                                           FallCase{"[[0, 0, 3, 3], [1, 3, 3, 3]]", 10.0f, 10.0f}));

TEST_F(ObstacleTest, ANestHitTakesFireAndSendsTheBirdToTheEdgeLineAfterWhichTheNestGoes) {
    Load("", Nest("[-1, 2, 5]", "[-1, 2, 5]", 1));
    MoveTo("Lane", 5);
    EXPECT_THAT(decreases, ElementsAre(0.2f));
    EXPECT_THAT(t.haptics.Played(), ElementsAre(HapticPattern::Failure));
    EXPECT_TRUE(HitPlayed("Nest"));
    EXPECT_FALSE(t.Find<ember::MeshRenderer>("Nest/Model").Enabled());
    EXPECT_FALSE(t.Object("Nest/Bird").ActiveSelf());
    EXPECT_TRUE(t.Object("Nest/Flying").ActiveSelf());

    // Both edges at one point: the bird heads there, facing it, and covers the distance
    // once in the one second of its flight.
    ember::Transform& bird = t.Object("Nest/Flying").GetTransform();
    const Vec3 target{-1, 2, 10};
    const Vec3 toTarget = target - bird.Position();
    const Vec3 heading = bird.Forward();
    EXPECT_NEAR(heading.x * toTarget.x + heading.y * toTarget.y + heading.z * toTarget.z,
                std::sqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y + toTarget.z * toTarget.z), 1e-3);

    t.Frames(45, kDt);
    EXPECT_TRUE(t.Object("Nest").ActiveSelf()) << "still flying";
    t.Frames(10, kDt);
    EXPECT_FALSE(t.Object("Nest").ActiveSelf());
    EXPECT_NEAR(bird.Position().x, target.x, 0.05f);
    EXPECT_NEAR(bird.Position().y, target.y, 0.05f);
    EXPECT_NEAR(bird.Position().z, target.z, 0.2f);
}

TEST_F(ObstacleTest, RageProtectsFromANestButTheBirdStillFliesAndTheNestGoes) {
    Load("", Nest("[-1, 2, 5]", "[1, 2, 5]", 1));
    EnterRage(t);
    const float before = Keeper().Value();
    MoveTo("Lane", 5);
    EXPECT_TRUE(decreases.empty());
    EXPECT_LE(before - Keeper().Value(), 2 * 0.01f * kDt + 1e-6f);
    EXPECT_THAT(t.haptics.Played(), ElementsAre(HapticPattern::Failure));
    EXPECT_TRUE(t.Object("Nest/Flying").ActiveSelf());
    t.Frames(60, kDt);
    EXPECT_FALSE(t.Object("Nest").ActiveSelf());
}

TEST_F(ObstacleTest, TheBirdsTargetLiesOnTheLineBetweenTheEdges) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        TestEngine e(seed);
        e.LoadScene(ObstacleScene("", Nest("[-2, 2, 5]", "[2, 2, 5]", 1)));
        e.Frames(1, kDt);
        e.Object("Lane").GetTransform().SetPosition({0, 0, 5});
        e.Frames(60, kDt);
        // After one second of flight the bird is at its target, within one frame's travel.
        const Vec3 p = e.Object("Nest/Flying").GetTransform().Position();
        EXPECT_NEAR(p.y, 2.0f, 0.05f);
        EXPECT_NEAR(p.z, 10.0f, 0.2f);
        EXPECT_GE(p.x, -2.0f - 0.1f);
        EXPECT_LE(p.x, 2.0f + 0.1f);
    }
}

// The game's own prefabs on a real track: every lane follower carries a trigger box
// that crosses the nests on its lane, abreast of the flame. Only the flame's collider
// (the object with the fire keeper) may disturb a nest; the nests on the other lanes
// keep their birds as the flame runs past, the one on its lane loses its bird.
TEST(NestOnTheTrack, OnlyTheFlameDisturbsANest) {
    TestEngine t;
    std::vector<std::string> decreases;
    ember::SubscriptionBag listening;
    t.Get().Bus().Receive<FireMessage>()
        .Where([](const FireMessage& m) { return m.type == FireMessage::Type::DECREASE_FIRE; })
        .Subscribe([&](const FireMessage& m) { decreases.push_back(m.sender ? m.sender.Get()->Object().Name() : "?"); })
        .AddTo(listening);
    std::ifstream file(std::string(EMBERLANE_TEST_DATA) + "/scenes/nests_on_lanes.json");
    t.LoadScene(std::string(std::istreambuf_iterator<char>(file), {}), "nests_on_lanes.json");
    t.Frames(1, kDt);
    t.Get().Bus().Publish(GameMessage(nullptr, GameMessage::Type::START_GAME));
    // Until the flame is past the last nest, by the track, not by the clock.
    const ember::Transform& flame = t.Object("Lanes/Lane1/Flame").GetTransform();
    for (int frame = 0; frame < 5000 && flame.Position().z < 45; ++frame) t.Frames(1, kDt);
    ASSERT_GE(flame.Position().z, 45.0f) << "the flame never got past the nests";

    for (const char* nest : {"Props/Left", "Props/Right"}) {
        SCOPED_TRACE(nest);
        const std::string at(nest);
        EXPECT_TRUE(t.Object(at).ActiveSelf());
        EXPECT_TRUE(t.Object(at + "/Bird").ActiveSelf());
        EXPECT_FALSE(t.Object(at + "/FlyingBird").ActiveSelf());
        EXPECT_TRUE(t.Find<ember::MeshRenderer>(at + "/Model").Enabled());
    }
    EXPECT_FALSE(t.Object("Props/Ahead/Bird").ActiveSelf()) << "the flame's own lane: hit";
    EXPECT_TRUE(t.Object("Props/Ahead/FlyingBird").ActiveSelf());
    EXPECT_THAT(decreases, ElementsAre("Ahead"));
}

} // namespace
