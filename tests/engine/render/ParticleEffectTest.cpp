// Particle effects: the playing and stopped states as game code queries them, the fixed
// capacity, and independence from the game's random numbers.
#include "engine/render/ParticleEffect.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

using ember::ParticleEffect;
using ember::test::TestEngine;

namespace {

// Steps a single effect through a TestEngine by frames or seconds and compares what IsEmitting,
// IsPlaying, IsStopped and ParticleCount say at each point. MakeEffect sets a rate, a lifetime of
// 0.5 s and a duration of 1 s but does not call Play, so each test can still choose looping, burst
// or playOnAwake before it starts. The timed waits are derived from the effect's own duration and
// lifetime, plus a small margin.
ParticleEffect& MakeEffect(TestEngine& t, const char* name = "Fx") {
    ember::GameObject& o = t.Scene().CreateObject(name);
    o.GetTransform().SetPosition({1, 2, 3});
    auto& fx = o.AddComponent<ParticleEffect>();
    fx.rate = 50;
    fx.lifetime = 0.5f;
    fx.duration = 1;
    return fx;
}

TEST(ParticleEffectTest, NeverPlayedIsStoppedAndNotPlaying) {
    TestEngine t;
    ParticleEffect& fx = MakeEffect(t);
    t.Frames(5);
    EXPECT_TRUE(fx.IsStopped());
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_EQ(fx.ParticleCount(), 0u);
}

TEST(ParticleEffectTest, StopEndsPlayingAtOnceButStoppedWaitsForTheLastParticle) {
    TestEngine t;
    ParticleEffect& fx = MakeEffect(t);
    // Without looping the effect would end by itself after its duration; here Stop has to be what
    // ends it.
    fx.looping = true;
    fx.Play();
    t.Frames(10);
    EXPECT_TRUE(fx.IsPlaying());
    EXPECT_FALSE(fx.IsStopped());
    // Must stop the test on failure, as the loop below would pass without checking anything on an
    // empty list.
    ASSERT_GT(fx.ParticleCount(), 0u);
    for (const ember::Particle& p : fx.Particles()) EXPECT_LE(p.age, p.lifetime);

    fx.Stop();
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_FALSE(fx.IsStopped()); // particles still in the air
    // A particle born just before Stop has up to its full 0.5 s left, so 0.55 s outlasts them all.
    t.Run(fx.lifetime + 0.05f);
    EXPECT_EQ(fx.ParticleCount(), 0u);
    EXPECT_TRUE(fx.IsStopped());
    EXPECT_FALSE(fx.IsPlaying());
}

TEST(ParticleEffectTest, OneShotPlaysForItsDurationThenUntilItsParticlesAreGone) {
    TestEngine t;
    ParticleEffect& fx = MakeEffect(t);
    fx.Play();
    t.Run(fx.duration + 0.02f);
    EXPECT_FALSE(fx.IsEmitting());
    EXPECT_TRUE(fx.IsPlaying()); // the last particles still count
    t.Run(fx.lifetime + 0.05f);
    EXPECT_TRUE(fx.IsStopped());
    EXPECT_FALSE(fx.IsPlaying());

    // A burst-only effect (no duration) plays while its burst lives.
    fx.duration = 0;
    fx.burst = 12;
    fx.Play();
    // No frame has run since Play, so the burst is emitted inside the call and the rate has added
    // nothing yet.
    EXPECT_EQ(fx.ParticleCount(), 12u);
    EXPECT_TRUE(fx.IsPlaying());
    fx.Clear();
    EXPECT_TRUE(fx.IsStopped());
}

TEST(ParticleEffectTest, NeverHoldsMoreThanItsCapacity) {
    TestEngine t;
    ParticleEffect& fx = MakeEffect(t);
    fx.looping = true;
    // The burst fills the effect within Play, this rate keeps asking for more, and the 100 s
    // lifetime keeps any particle from expiring and making room during the three frames.
    fx.rate = 1e6f;
    fx.lifetime = 100;
    fx.burst = 10000;
    fx.Play();
    EXPECT_EQ(fx.ParticleCount(), ParticleEffect::kCapacity);
    t.Frames(3);
    EXPECT_EQ(fx.ParticleCount(), ParticleEffect::kCapacity);
}

TEST(ParticleEffectTest, DeactivationClearsAndPlayOnAwakeReplaysOnReactivation) {
    TestEngine t;
    ParticleEffect& fx = MakeEffect(t);
    fx.playOnAwake = true;
    fx.looping = true;
    // playOnAwake was set after the component was added, so the object is switched off and on to
    // get an activation that sees it.
    fx.Object().SetActive(false);
    fx.Object().SetActive(true);
    t.Frames(3);
    EXPECT_TRUE(fx.IsPlaying());
    fx.Object().SetActive(false);
    EXPECT_EQ(fx.ParticleCount(), 0u);
    EXPECT_TRUE(fx.IsStopped());
    fx.Play(); // an inactive effect plays nothing
    EXPECT_TRUE(fx.IsStopped());
}

TEST(ParticleEffectTest, DrawsNothingFromTheGameRandomNumbersAndRepeatsPerObject) {
    auto run = [](bool withEffect) {
        TestEngine t(7);
        std::vector<ember::Vec3> positions;
        if (withEffect) {
            ParticleEffect& fx = MakeEffect(t, "Sparks");
            fx.looping = true;
            fx.spread = 60;
            fx.Play();
            t.Frames(8);
            for (const ember::Particle& p : fx.Particles()) positions.push_back(p.position);
        }
        // The next value the game would draw. Had the effect taken even one number, this would
        // come from later in the sequence and differ from the run without it.
        return std::pair{t.Get().Rng().Value(), positions};
    };
    const auto [without, none] = run(false);
    const auto [with, first] = run(true);
    const auto [again, second] = run(true);
    EXPECT_EQ(with, without);
    // Has to stop the test when empty, because front() and back() below need at least one element.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    // Particles spread out: not all on one line.
    EXPECT_NE(first.front(), first.back());
}


// The late phase visits an effect only while it has something to simulate; what it
// simulates is the same as when every effect was visited every frame.
TEST(ParticleEffectTest, AsksForLateUpdatesOnlyWhileEmittingOrHoldingParticles) {
    TestEngine t;
    ParticleEffect& fx = MakeEffect(t);
    const auto listed = [&] { return t.Scene().LateUpdateCount(); };
    t.Frames(2);
    const std::size_t idle = listed();
    EXPECT_FALSE(fx.WantsLateUpdate()); // never played

    fx.Play(); // one second of emission, particles live half a second
    EXPECT_EQ(listed(), idle + 1);
    t.Run(fx.duration + 0.1f);
    EXPECT_FALSE(fx.IsEmitting());
    EXPECT_EQ(listed(), idle + 1); // its last particles still fly
    t.Run(fx.lifetime + 0.1f);
    EXPECT_TRUE(fx.IsStopped());
    EXPECT_EQ(listed(), idle);

    // A burst played in the update phase moves in that frame's late phase.
    fx.duration = 0;
    fx.burst = 5;
    fx.Play();
    const ember::Vec3 born = fx.Particles()[0].position;
    t.Frames(1);
    EXPECT_NE(fx.Particles()[0].position, born);
    fx.Stop(); // particles still alive: it stays listed
    EXPECT_EQ(listed(), idle + 1);
    fx.Clear();
    EXPECT_EQ(listed(), idle);

    // Switched off while playing, it leaves; switched on with playOnAwake, it is back.
    fx.looping = true;
    fx.playOnAwake = true;
    fx.Play();
    fx.Object().SetActive(false);
    EXPECT_EQ(listed(), idle);
    fx.Object().SetActive(true);
    EXPECT_EQ(listed(), idle + 1);
}

} // namespace
