// Lanterns through a small scene: a flame (keeper and collider), a bystander collider
// and one lantern with a model and an effect per colour; the flame is moved into the
// lantern's volume and the physics step reports the contact.
#include "engine/physics/Collider.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "game/core/Messages.hpp"
#include "game/fire/FireKeeper.hpp"
#include "game/track/Lantern.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <array>
#include <string>

using namespace emberlane;
using ember::HapticPattern;
using ember::Payload;
using ember::test::TestEngine;
using ::testing::ElementsAre;

namespace {

// The order must match the numeric values of LightColor, because colours are cast to an index into
// this array to build and look up object names.
constexpr std::array<const char*, 3> kColours{"Red", "Green", "Blue"};

// The flame has no decay, so a change of its fire comes from the lantern alone and can be compared
// almost exactly. It starts outside the lantern, whose volume lies around z = 5.
std::string LanternScene(bool rightColored, LightColor flame, float fireAdding = 0.1f) {
    std::string models;
    for (const char* group : {"Off", "On", "Fx"}) {
        // Each group brings its own leading comma and space; the first pair is cut off with
        // substr(2) where the groups are put into the scene.
        models += std::string(R"(, { "name": ")") + group + R"(", "children": [)";
        for (std::size_t i = 0; i < kColours.size(); ++i) {
            // The Off and On models start inactive, so one that is found active was switched on
            // after the load. The Fx objects start active and carry the effect that Played looks
            // up.
            models += std::string(i ? "," : "") + R"({ "name": ")" + kColours[i] + R"(", "active": )" +
                      (std::string(group) == "Fx" ? "true" : "false") +
                      (std::string(group) == "Fx" ? R"(, "components": [ { "type": "ParticleEffect" } ])" : "") + " }";
        }
        models += "] }";
    }
    // The paths are listed in the order of kColours, so one index means the same colour in all
    // three lists.
    auto list = [](const char* group) {
        return std::string("[\"Lantern/") + group + "/Red\", \"Lantern/" + group + "/Green\", \"Lantern/" + group +
               "/Blue\"]";
    };
    return R"({ "name": "Lanterns", "objects": [
      { "name": "Flame", "components": [
          { "type": "FireKeeper", "_fireDecaySpeed": 0, "_color": ")" +
           std::string(kColours[static_cast<std::size_t>(flame)]) + R"(",
            "_fireTransform": "Flame/Visual", "_rageFire": "Flame/Rage" },
          { "type": "SphereCollider", "radius": 0.3, "moving": true } ],
        "children": [ { "name": "Visual" }, { "name": "Rage", "active": false } ] },
      { "name": "Bystander", "position": [0, 0, -5], "components": [ { "type": "SphereCollider", "radius": 0.3, "moving": true } ] },
      { "name": "Lantern", "position": [0, 0, 5], "components": [
          { "type": "Lantern", "_isRightColored": )" +
           (rightColored ? "true" : "false") + R"(, "_fireAdding": )" + std::to_string(fireAdding) +
           R"(, "_inactiveModel": )" + list("Off") + R"(, "_activeModel": )" + list("On") + R"(, "_activateFX": )" +
           list("Fx") + R"( },
          { "type": "BoxCollider", "size": [1, 1, 1] } ],
        "children": [ )" +
           models.substr(2) + R"( ] } ] })";
}

// The usual order is Load, AnnounceSkin, Move: the lantern takes its colour when the skin is
// announced, and only then does a contact have a colour to compare.
struct LanternTest : ::testing::Test {
    TestEngine t;

    void Load(bool rightColored, LightColor flame, float fireAdding = 0.1f) {
        t.LoadScene(LanternScene(rightColored, flame, fireAdding));
        t.Frames(1);
    }
    void AnnounceSkin(LightColor colour) {
        t.Get().Bus().Publish(GameMessage(nullptr, GameMessage::Type::SKIN_CHOSEN, Payload::Int(static_cast<int>(colour))));
    }
    Lantern& TheLantern() { return t.Find<Lantern>("Lantern"); }
    float Fire() { return t.Find<FireKeeper>("Flame").Value(); }
    // Puts an object into the lantern's volume (or back out) and runs the contact frame.
    void Move(const char* object, float z) {
        // The box reaches from z = 4.5 to 5.5 and the spheres have a radius of 0.3, so z = 5 is
        // well inside and z = 0 well outside.
        t.Object(object).GetTransform().SetPosition({0, 0, z});
        t.Frames(1);
    }
    bool Shown(const char* group, LightColor c) {
        return t.Object(std::string("Lantern/") + group + "/" + kColours[static_cast<std::size_t>(c)]).ActiveSelf();
    }
    bool Played(LightColor c) {
        return t.Find<ember::ParticleEffect>(std::string("Lantern/Fx/") + kColours[static_cast<std::size_t>(c)]).IsPlaying();
    }
};

struct FeedCase {
    bool rightColored;
    float fireAdding;
    // Expected difference from the starting fire of 0.5: all of fireAdding for a matching colour,
    // minus half of it otherwise. With 0.3 and another colour that is -0.15, which leaves 0.35.
    float change;
    HapticPattern haptic;
};

class LanternFeeds : public LanternTest, public ::testing::WithParamInterface<FeedCase> {};

TEST_P(LanternFeeds, FeedsAFlameOfItsColourAndTakesHalfFromAnother) {
    const FeedCase& c = GetParam();
    Load(c.rightColored, LightColor::Green, c.fireAdding);
    AnnounceSkin(LightColor::Green);
    // A lantern of another colour picks one of the two remaining ones by chance, so the test asks
    // for the result instead of assuming it.
    const LightColor mine = TheLantern().GetColor();
    EXPECT_EQ(mine == LightColor::Green, c.rightColored);
    EXPECT_TRUE(Shown("Off", mine));

    Move("Flame", 5);
    EXPECT_NEAR(Fire(), 0.5f + c.change, 1e-6);
    EXPECT_THAT(t.haptics.Played(), ElementsAre(c.haptic));
    // Lit either way: the unlit model of its colour goes, the lit one and the effect come.
    EXPECT_FALSE(Shown("Off", mine));
    EXPECT_TRUE(Shown("On", mine));
    EXPECT_TRUE(Played(mine));
    // The two other colours must stay dark, since lighting the whole list would also pass the
    // checks above.
    for (LightColor other : {LightColor::Red, LightColor::Green, LightColor::Blue}) {
        if (other == mine) continue;
        EXPECT_FALSE(Shown("On", other));
        EXPECT_FALSE(Played(other));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LanternFeeds,
                         ::testing::Values(FeedCase{true, 0.1f, 0.1f, HapticPattern::MediumImpact},
                                           FeedCase{false, 0.1f, -0.05f, HapticPattern::Failure},
                                           FeedCase{true, 0.3f, 0.3f, HapticPattern::MediumImpact},
                                           FeedCase{false, 0.3f, -0.15f, HapticPattern::Failure}));

TEST_F(LanternTest, ComparesItsColourWithTheFlamesNotWithTheAnnouncedSkin) {
    Load(true, LightColor::Blue);
    AnnounceSkin(LightColor::Green); // the lantern turns green; the flame stays blue
    Move("Flame", 5);
    // The default 0.1 would have made 0.6 on a match. Green against blue costs half of it, 0.5 -
    // 0.05 = 0.45, although the lantern was set up as right-coloured.
    EXPECT_NEAR(Fire(), 0.45f, 1e-6);
    EXPECT_THAT(t.haptics.Played(), ElementsAre(HapticPattern::Failure));
}

TEST_F(LanternTest, WorksOnceOnly) {
    Load(true, LightColor::Red);
    AnnounceSkin(LightColor::Red);
    Move("Flame", 5);
    // Leaving the volume ends the contact, so the next move counts as a new entry. Without this
    // step the test would not show that a second entry is ignored.
    Move("Flame", 0);
    Move("Flame", 5);
    // One feeding gives 0.5 + 0.1 = 0.6; a second one would have given 0.7.
    EXPECT_NEAR(Fire(), 0.6f, 1e-6);
    EXPECT_EQ(t.haptics.Played().size(), 1u);
}

TEST_F(LanternTest, IgnoresAColliderWithoutAFireKeeperAndStaysReadyForTheFlame) {
    Load(true, LightColor::Red);
    AnnounceSkin(LightColor::Red);
    Move("Bystander", 5);
    EXPECT_FALSE(TheLantern().IsActivated());
    EXPECT_TRUE(Shown("Off", LightColor::Red));
    EXPECT_TRUE(t.haptics.Played().empty());
    EXPECT_FLOAT_EQ(Fire(), 0.5f);

    // The bystander is still inside the volume, so this also shows that its presence does not
    // block the flame's own entry.
    Move("Flame", 5);
    EXPECT_TRUE(TheLantern().IsActivated());
    EXPECT_NEAR(Fire(), 0.6f, 1e-6);
}

TEST_F(LanternTest, ARightColouredLanternAlwaysTakesTheFlamesColour) {
    for (LightColor skin : {LightColor::Red, LightColor::Green, LightColor::Blue}) {
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            // The colour choice depends on the engine's seed, so each seed gets its own engine;
            // the fixture's engine stays unused here.
            TestEngine e(seed);
            e.LoadScene(LanternScene(true, skin));
            e.Frames(1);
            e.Get().Bus().Publish(GameMessage(nullptr, GameMessage::Type::SKIN_CHOSEN, Payload::Int(static_cast<int>(skin))));
            EXPECT_EQ(e.Find<Lantern>("Lantern").GetColor(), skin);
        }
    }
}

TEST_F(LanternTest, AnOtherColouredLanternNeverTakesTheFlamesColourAndTakesEachOtherAboutEquallyOften) {
    constexpr int kSeeds = 300;
    for (LightColor skin : {LightColor::Red, LightColor::Green, LightColor::Blue}) {
        std::array<int, 3> taken{};
        for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
            // Multiplying by 7919 leaves room for the added skin value of 0 to 2, so no seed
            // occurs twice across the three skins.
            TestEngine e(seed * 7919 + static_cast<uint64_t>(skin));
            e.LoadScene(LanternScene(false, skin));
            e.Frames(1);
            e.Get().Bus().Publish(GameMessage(nullptr, GameMessage::Type::SKIN_CHOSEN, Payload::Int(static_cast<int>(skin))));
            ++taken[static_cast<std::size_t>(e.Find<Lantern>("Lantern").GetColor())];
        }
        // The flame's own colour must not turn up even once, so this count has no tolerance,
        // unlike the spread between the other two.
        EXPECT_EQ(taken[static_cast<std::size_t>(skin)], 0);
        for (std::size_t c = 0; c < taken.size(); ++c) {
            if (c == static_cast<std::size_t>(skin)) continue;
            // Half of the seeds, within four standard deviations (sqrt(300 / 4) ~ 8.7).
            EXPECT_NEAR(taken[c], kSeeds / 2, 35) << "skin " << static_cast<int>(skin) << ", colour " << c;
        }
    }
}

// The colour is settled only by the announcement, so after the first frame alone there is no model
// to choose yet, lit or unlit.
TEST_F(LanternTest, ShowsNoModelBeforeTheSkinIsAnnounced) {
    Load(false, LightColor::Red);
    for (LightColor c : {LightColor::Red, LightColor::Green, LightColor::Blue}) {
        EXPECT_FALSE(Shown("Off", c));
        EXPECT_FALSE(Shown("On", c));
    }
}

} // namespace
