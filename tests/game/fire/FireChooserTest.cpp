// The skin chooser in a small level: saved variables, a flame with three skins (an
// effect, a rage effect, a material and a colour each) and lanterns from the game's
// prefab, one of them right-coloured and standing where the flame starts.
#include "engine/render/MeshRenderer.hpp"
#include "game/core/Messages.hpp"
#include "game/fire/FireChooser.hpp"
#include "game/fire/FireKeeper.hpp"
#include "game/track/Lantern.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <array>
#include <map>
#include <string>
#include <vector>

using namespace emberlane;
using ember::test::TestEngine;
using ::testing::Each;
using ::testing::ElementsAre;

namespace {

// The position in this array is the skin index: the scene lists effects, materials and colours in
// the same order, and the tests cast the index straight to LightColor, so a new order must be
// applied to all of them.
constexpr std::array<const char*, 3> kSkins{"Red", "Green", "Blue"};

// Decay is zero, so time alone does not change the fire value, and the flame's collider overlaps
// the lantern at the origin from the start. The skin effects all start inactive, so one found
// active was switched on while the level ran. With saver false the Flow object stays but carries
// no component.
std::string ChooserScene(bool forced, int skin, bool saver = true) {
    std::string fx, rageFx;
    // The separator goes before each entry except the first, when the string is still empty, so
    // the lists are valid JSON with no trailing comma.
    for (const char* s : kSkins) {
        fx += std::string(fx.empty() ? "" : ", ") + R"({ "name": ")" + s + R"(Fx", "active": false })";
        rageFx += std::string(rageFx.empty() ? "" : ", ") + R"({ "name": ")" + s + R"(Fx", "active": false })";
    }
    return R"({ "name": "Skins", "objects": [
      { "name": "Flow", "components": [ )" + std::string(saver ? R"({ "type": "VariablesSaver" })" : "") + R"( ] },
      { "name": "Flame", "components": [
          { "type": "FireKeeper", "_fireDecaySpeed": 0, "_rageFire": "Flame/Rage" },
          { "type": "FireChooser", "_isForced": )" + std::string(forced ? "true" : "false") +
           R"(, "_currentSkinIndexes": )" + std::to_string(skin) + R"(,
            "_fireFxs": ["Flame/Body/RedFx", "Flame/Body/GreenFx", "Flame/Body/BlueFx"],
            "_rageFireFxs": ["Flame/Rage/RedFx", "Flame/Rage/GreenFx", "Flame/Rage/BlueFx"],
            "_fireMaterials": ["FlameRed", "FlameGreen", "FlameBlue"],
            "_colors": ["Red", "Green", "Blue"],
            "_meshRenderer": "Flame/Body" },
          { "type": "SphereCollider", "moving": true, "center": [0, 0.5, 0], "radius": 0.35 } ],
        "children": [
          { "name": "Body", "components": [ { "type": "MeshRenderer", "materials": ["Track", "Ground", "Stone"] } ],
            "children": [ )" + fx + R"( ] },
          { "name": "Rage", "active": false, "children": [ )" + rageFx + R"( ] } ] },
      { "prefab": "lantern", "name": "Here", "position": [0, 0, 0],
        "overrides": { "": { "Lantern": { "_isRightColored": true } } } },
      { "prefab": "lantern", "name": "Ahead", "position": [0, 0, 20],
        "overrides": { "": { "Lantern": { "_isRightColored": true } } } },
      { "prefab": "lantern", "name": "Other", "position": [0, 0, 40] } ] })";
}

// The member listening is declared last and so destroyed first, while the vectors its callbacks
// write to and the engine they read from still exist.
struct Level {
    TestEngine t;
    std::vector<int> skinsAnnounced;
    std::vector<LightColor> keeperColourAtAnnouncement;
    std::vector<std::string> fireMessages;
    ember::SubscriptionBag listening;

    // With unlocked at 0 the setting is left unset; otherwise it holds the highest skin index that
    // may be picked, so 2 means three skins.
    explicit Level(uint64_t seed, int unlocked, bool forced = false, int skin = 0, bool saver = true) : t(seed) {
        if (unlocked > 0) t.settings.Set("Current skin index", unlocked);
        auto& bus = t.Get().Bus();
        bus.Receive<GameMessage>()
            .Where([](const GameMessage& m) { return m.type == GameMessage::Type::SKIN_CHOSEN; })
            .Subscribe([this](const GameMessage& m) {
                skinsAnnounced.push_back(m.data.ToInt());
                // The colour is read inside the delivery, because a read after the frames could
                // not tell whether the keeper had it before or after the announcement.
                keeperColourAtAnnouncement.push_back(t.Find<FireKeeper>("Flame").GetColor());
            })
            .AddTo(listening);
        bus.Receive<FireMessage>()
            .Where([](const FireMessage& m) {
                return m.type == FireMessage::Type::INCREASE_FIRE || m.type == FireMessage::Type::DECREASE_FIRE;
            })
            .Subscribe([this](const FireMessage& m) { fireMessages.push_back(std::string(m.TypeName())); })
            .AddTo(listening);
        // The scene loads only after both subscriptions are in place, since the announcement and
        // the first touch come in the first frames and would otherwise be missed.
        t.LoadScene(ChooserScene(forced, skin, saver));
        t.Frames(3);
    }
    FireChooser& Chooser() { return t.Find<FireChooser>("Flame"); }
    bool Active(const std::string& path) { return t.Object(path).ActiveSelf(); }
};

TEST(FireChooserTest, PicksUniformlyAmongTheUnlockedSkins) {
    std::map<int, int> picks;
    // Each seed builds a new level, and the temporary lives until the end of the statement, so the
    // chooser reference is still valid when the index is read.
    for (uint64_t seed = 1; seed <= 300; ++seed) ++picks[Level(seed, 2).Chooser().CurrentSkinIndex()];
    ASSERT_EQ(picks.size(), 3u);
    for (const auto& [skin, count] : picks) {
        EXPECT_GE(skin, 0);
        EXPECT_LE(skin, 2);
        EXPECT_GT(count, 70) << "skin " << skin; // binomial(300, 1/3): mean 100, sd 8.2
        EXPECT_LT(count, 130) << "skin " << skin;
    }
}

// A level without saved variables cannot know what is unlocked: the flame wears the
// first skin and the log says why (check reports such a scene before it is played).
TEST(FireChooserTest, WithoutSavedVariablesTheFirstSkinIsWornAndTheLogSaysWhy) {
    // Skins up to index 2 are stored as unlocked, so 0 is not simply the only skin allowed; the
    // logged error ties the result to the absent saver.
    Level level(5, 2, false, 0, false);
    EXPECT_EQ(level.Chooser().CurrentSkinIndex(), 0);
    EXPECT_THAT(level.skinsAnnounced, ElementsAre(0));
    EXPECT_TRUE(level.t.log.Contains(ember::LogLevel::Error, "FireChooser: the scene has no VariablesSaver"));
}

TEST(FireChooserTest, WithOnlyTheFirstSkinUnlockedItIsAlwaysTheFirst) {
    for (uint64_t seed = 1; seed <= 20; ++seed) EXPECT_EQ(Level(seed, 0).Chooser().CurrentSkinIndex(), 0);
}

TEST(FireChooserTest, AForcedSkinIsWornWhateverIsUnlocked) {
    // Nothing is stored as unlocked, so a pick limited by the setting could give only 0; index 2
    // shows that forcing bypasses both the limit and the draw.
    for (uint64_t seed = 1; seed <= 10; ++seed) EXPECT_EQ(Level(seed, 0, true, 2).Chooser().CurrentSkinIndex(), 2);
}

TEST(FireChooserTest, MoreUnlockedSkinsThanTheLevelHasNeverPickOneItCannotShow) {
    std::map<int, int> picks;
    for (uint64_t seed = 1; seed <= 60; ++seed) ++picks[Level(seed, 7).Chooser().CurrentSkinIndex()];
    EXPECT_EQ(picks.size(), 3u);
    // The map is ordered, so its last key is the highest index picked: 2, although 7 is stored.
    EXPECT_EQ(picks.rbegin()->first, 2);
}

TEST(FireChooserTest, TheSkinShowsItsEffectsAndMaterialInEverySlot) {
    Level l(1, 0, true, 1);
    EXPECT_TRUE(l.Active("Flame/Body/GreenFx"));
    // ActiveSelf reads the object's own flag, so the green rage effect counts as active even
    // though its parent Rage is still off.
    EXPECT_TRUE(l.Active("Flame/Rage/GreenFx"));
    for (const char* hidden : {"Flame/Body/RedFx", "Flame/Body/BlueFx", "Flame/Rage/RedFx", "Flame/Rage/BlueFx"})
        EXPECT_FALSE(l.Active(hidden)) << hidden;
    EXPECT_FALSE(l.Active("Flame/Rage")) << "rage effects stay hidden with the rage flame";
    // The body starts with three different materials, so the check fails if only the first slot is
    // replaced.
    EXPECT_THAT(l.t.Find<ember::MeshRenderer>("Flame/Body").Materials(),
                ElementsAre("FlameGreen", "FlameGreen", "FlameGreen"));
}

TEST(FireChooserTest, TheKeeperWearsTheColourBeforeTheOneAnnouncementAndBeforeAnyTouch) {
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Level l(seed, 2);
        const int skin = l.Chooser().CurrentSkinIndex();
        EXPECT_THAT(l.skinsAnnounced, ElementsAre(skin)) << "exactly one announcement per level";
        EXPECT_THAT(l.keeperColourAtAnnouncement, ElementsAre(static_cast<LightColor>(skin)));
        EXPECT_EQ(l.t.Find<Lantern>("Here").GetColor(), static_cast<LightColor>(skin));
        EXPECT_EQ(l.t.Find<Lantern>("Ahead").GetColor(), static_cast<LightColor>(skin));
        // Only this lantern lacks the right-coloured flag, so it must end up with a colour other
        // than the skin's.
        EXPECT_NE(l.t.Find<Lantern>("Other").GetColor(), static_cast<LightColor>(skin));
        // The lantern under the flame is touched in the very first frame: it must feed.
        EXPECT_THAT(l.fireMessages, ElementsAre("INCREASE_FIRE"));
    }
}

} // namespace
