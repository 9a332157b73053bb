// Coins and sparks through a small scene with the tiny HUD: each works once for any
// collider, a coin sends exactly one flying coin and spins by time, not by frames, and
// each spark taken sends its own speed-up record.
#include "../ui/HudFixture.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "game/track/Coins.hpp"
#include "game/track/Spark.hpp"

#include <gmock/gmock.h>

using namespace emberlane;
using namespace emberlane::test;
using Phase = FlyingObject::FlightPhase;

namespace {

// A coin and two sparks on the track, and two colliders to push into them.
HudOptions PickupScene(float rotationSpeed = 0) {
    HudOptions o;
    o.objects = R"(
      {"name": "Coin", "position": [0, 0, 10], "rotation": [30, 0, 0], "components": [
          {"type": "MeshRenderer", "mesh": "Cylinder"}, {"type": "BoxCollider", "size": [1, 1, 1]},
          {"type": "Coins", "_pickUpFx": "Coin/Fx", "_rotationSpeed": )" + std::to_string(rotationSpeed) + R"(}],
        "children": [{"name": "Fx", "components": [{"type": "ParticleEffect", "burst": 5, "rate": 0}]}]},
      {"name": "Spark A", "position": [0, 0, 20], "components": [{"type": "BoxCollider", "size": [1, 1, 1]},
          {"type": "Spark", "_speedMultiplier": 1.5, "_multiplyingDuration": 3}]},
      {"name": "Spark B", "position": [0, 0, 30], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "Spark"}]},
      {"name": "Flame", "position": [0, 0, -5], "components": [{"type": "SphereCollider", "radius": 0.3, "moving": true}]},
      {"name": "Stone", "position": [0, 0, -9], "components": [{"type": "SphereCollider", "radius": 0.3, "moving": true}]},)";
    return o;
}

struct Pickups : Hud {
    explicit Pickups(float rotationSpeed = 0) : Hud(PickupScene(rotationSpeed)) {}
    void MoveTo(const char* object, float z) {
        t.Object(object).GetTransform().SetPosition({0, 0, z});
        t.Frames(1);
    }
    // Through the pickup at z, out, and in again.
    void PassTwice(const char* object, float z) {
        MoveTo(object, z);
        MoveTo(object, z - 3);
        MoveTo(object, z);
    }
};

struct SpeedUps {
    std::vector<std::pair<float, float>> records;
    std::vector<const void*> addresses;
    explicit SpeedUps(Hud& h) {
        h.t.Get()
            .Bus()
            .Receive<FireMessage>()
            .Where([](const FireMessage& m) { return m.type == FireMessage::Type::SPEED_UP; })
            .Subscribe([this](const FireMessage& m) {
                const auto* r = m.data.As<Spark::SpeedModifier>();
                ASSERT_NE(r, nullptr);
                records.emplace_back(r->speedMultiplier, r->multiplyingDuration);
                addresses.push_back(r);
            })
            .AddTo(h.Ui());
    }
};

TEST(PickupTest, ACoinWorksOnceForAnyColliderAndSendsExactlyOneCoin) {
    for (const char* taker : {"Flame", "Stone"}) {
        Pickups p;
        p.PassTwice(taker, 10);
        p.MoveTo(taker == std::string("Flame") ? "Stone" : "Flame", 10);
        EXPECT_TRUE(p.t.Find<Coins>("Coin").IsActivated()) << taker;
        EXPECT_FALSE(p.t.Find<ember::MeshRenderer>("Coin").Enabled()) << taker;
        EXPECT_TRUE(p.t.Find<ember::ParticleEffect>("Coin/Fx").IsPlaying()) << taker;
        EXPECT_EQ(p.Count(Phase::Launch), 1) << taker;
        p.t.Run(2);
        EXPECT_EQ(p.Counter().CurrentMoney(), 1) << taker;
    }
}

TEST(PickupTest, ASparkWorksOnceForAnyCollider) {
    for (const char* taker : {"Flame", "Stone"}) {
        Pickups p;
        SpeedUps ups(p);
        p.PassTwice(taker, 20);
        EXPECT_TRUE(p.t.Find<Spark>("Spark A").IsActivated()) << taker;
        EXPECT_THAT(ups.records, ::testing::ElementsAre(std::make_pair(1.5f, 3.0f))) << taker;
        EXPECT_TRUE(p.t.Object("Spark A").ActiveSelf()) << taker; // no hiding, no effect
    }
}

TEST(PickupTest, TwoSparksSendTwoIndependentSpeedUps) {
    Pickups p;
    SpeedUps ups(p);
    p.MoveTo("Flame", 20);
    p.MoveTo("Flame", 30);
    // The defaults on the second spark.
    EXPECT_THAT(ups.records, ::testing::ElementsAre(std::make_pair(1.5f, 3.0f), std::make_pair(1.3f, 2.0f)));
}

TEST(PickupTest, ACoinTurnsAQuarterTurnASecondAtAnyFrameRate) {
    for (float dt : {0.01f, 0.02f, 1.0f / 30, 0.1f, 0.25f}) {
        Pickups p(90);
        p.t.Run(1, dt);
        const ember::Vec3 e = p.t.Object("Coin").GetTransform().LocalEulerAngles();
        // One extra frame of the fixture's set-up ran at its own step.
        EXPECT_NEAR(e.y, 90 + 90 * 0.05f, 0.05f) << dt;
        EXPECT_NEAR(e.x, 30, 1e-3f) << dt; // the tilt stays
        EXPECT_NEAR(e.z, 0, 1e-3f) << dt;
    }
}

} // namespace
