/*
 * Loads small scenes from JSON, gathers them into a SceneDraw and checks what a renderer would
 * read from it: batches, instance matrices and colours, glows, flames, particles, marks, sky and
 * camera. The usual path is to load, run a frame, gather and look at the draw; several tests then
 * change the scene and gather again with the same gatherer. That gatherer carries state from one
 * call to the next, such as a flame's lean and a rock's variant, so the order and number of Gather
 * calls matter. One long test holds it against a new gatherer after each of a series of changes.
 */
#include "render/SceneGather.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/render/ColourMark.hpp"
#include "engine/render/MaterialLibrary.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/scene/Transform.hpp"
#include "render/SceneryMesh.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace emberlane::render {
namespace {

// Each test gets its own engine, gatherer and draw. Within a test the draw is filled again by each
// Gather, so values needed for a later comparison must be copied out first.
class SceneGatherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The global library is not put back afterwards, so these names stay set for whatever runs
        // later in the process. The alpha of 0.5 is what makes GatherGlass blended; GatherEmber is
        // the only emissive one, with strength 2.
        auto& lib = ember::MaterialLibrary::Global();
        lib.Set("GatherSolid", {{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, 0, false});
        lib.Set("GatherGlass", {{0.2f, 0.4f, 1, 0.5f}, {0, 0, 0, 1}, 0, false});
        lib.Set("GatherEmber", {{1, 0.6f, 0.2f, 1}, {1, 0.5f, 0.1f, 1}, 2, false});
    }
    ember::test::TestEngine t;
    SceneGather gather;
    SceneDraw draw;
};

// Wraps a comma-separated list of objects, without a trailing comma, in a scene with fog and a
// camera. The camera stands at (0, 2, -5) and looks along +z, so an object at z = 5 is 10 units
// ahead of it.
std::string Scene(const std::string& objects) {
    return R"({"name":"Gather","look":{"fog":true,"fogStart":5,"fogEnd":40},"objects":[
      {"name":"Cam","position":[0,2,-5],"components":[{"type":"Camera","fieldOfView":50}]},)" +
           objects + "]}";
}

std::string Mesh(const std::string& name, const std::string& kind, const std::string& material, float z,
                 const std::string& extra = "") {
    // The object stands at x = 0, y = 0. What is passed as extra lands inside the MeshRenderer
    // after its materials, so it must begin with a comma.
    return R"({"name":")" + name + R"(","position":[0,0,)" + std::to_string(z) +
           R"(],"components":[{"type":"MeshRenderer","mesh":")" + kind + R"(","materials":[")" + material + "\"]" +
           extra + "}]}";
}

TEST_F(SceneGatherTest, InstancesShareOneBatchPerShapeWhateverTheirColours) {
    // Three boxes in two materials, with a sphere between them in the scene: the boxes must still
    // end up side by side in one batch, their colours carried by the instances.
    t.LoadScene(Scene(Mesh("A", "Box", "GatherSolid", 1) + "," + Mesh("B", "Sphere", "GatherEmber", 2) + "," +
                      Mesh("C", "Box", "GatherEmber", 3) + "," + Mesh("D", "Box", "GatherSolid", 4)));
    t.Frames(1);
    gather.Gather(t.Scene(), 720, 1280, draw);
    ASSERT_TRUE(draw.hasCamera);
    ASSERT_EQ(draw.batches.size(), 2u);
    EXPECT_EQ(draw.batches[0].shape, MeshShape::Box);
    EXPECT_EQ(draw.batches[0].count, 3u);
    EXPECT_EQ(draw.batches[1].shape, MeshShape::Sphere);
    EXPECT_EQ(draw.instances.size(), 4u);
    EXPECT_TRUE(draw.look.fog);
    EXPECT_EQ(draw.look.fogEnd, 40);
}

// Generated scenery goes out in one call per shape whatever its variants, and the parts
// of one object agree: a rock's crust takes the rock's variant, turn and size.
TEST_F(SceneGatherTest, GeneratedScenerySharesACallAndAnObjectsPartsAgree) {
    // Each rock has its own z, from 3 to 14, so no two stand in the same place. Each entry ends
    // with a comma, which is why the tree can follow directly.
    std::string rocks;
    for (int i = 0; i < 12; ++i)
        rocks += R"({"name":"Rock)" + std::to_string(i) + R"(","position":[)" + std::to_string(i % 3) + ",0," +
                 std::to_string(3 + i) + R"(],"components":[{"type":"MeshRenderer","mesh":"Rock","materials":["GatherSolid"]}],
                 "children":[{"name":"Crust","components":[{"type":"MeshRenderer","mesh":"RockTop","materials":["GatherEmber"]}]}]},)";
    t.LoadScene(Scene(rocks + Mesh("Tree", "Tree", "GatherSolid", 20) + "," + Mesh("Gem", "Crystal", "GatherSolid", 21)));
    t.Frames(1);
    gather.Gather(t.Scene(), 720, 1280, draw);
    // Twelve rocks with a crust each give 24 instances in the Rock batch. The tree and the crystal
    // share the Spire batch as instances 24 and 25, told apart by part: tree variants come first
    // in that mesh, crystal variants after them.
    ASSERT_EQ(draw.batches.size(), 2u);
    EXPECT_EQ(draw.batches[0].shape, MeshShape::Rock);
    EXPECT_EQ(draw.batches[0].count, 24u);
    EXPECT_EQ(draw.batches[1].shape, MeshShape::Spire);
    EXPECT_LT(draw.instances[24].part, static_cast<float>(kTreeVariants));
    EXPECT_GE(draw.instances[25].part, static_cast<float>(kTreeVariants));
    bool variety = false;
    // A rock and its crust are neighbours in the list, hence the step of 2. The mesh holds the
    // crusts behind the rocks in the same order, so a crust's part is its rock's part plus
    // kRockVariants.
    for (uint32_t i = 0; i < 24; i += 2) {
        const MeshInstance& rock = draw.instances[i];
        const MeshInstance& crust = draw.instances[i + 1];
        ASSERT_LT(rock.part, static_cast<float>(kRockVariants)) << i;
        EXPECT_EQ(crust.part, rock.part + kRockVariants) << i;
        for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(crust.model[k], rock.model[k]) << i; // the same turn and size
        variety = variety || rock.part != draw.instances[0].part;
    }
    // Without this, a gatherer that gave every rock the same variant would pass the checks above.
    EXPECT_TRUE(variety);

    // The look is fixed where the object first stood: moving it keeps its variant.
    const float before = draw.instances[0].part;
    // The move is gathered without a frame in between, so the new matrix must be picked up while
    // the old variant is kept. A variant worked out again from the new place could differ.
    t.Find<ember::Transform>("Rock0").SetPosition({5, 0, 30});
    gather.Gather(t.Scene(), 720, 1280, draw);
    bool found = false;
    // The rock is found by its translation, in elements 12 and 14 of the matrix. Its crust has
    // moved along to the same spot, and the bound on part leaves it out.
    for (const MeshInstance& inst : draw.instances)
        if (inst.model[12] == 5 && inst.model[14] == 30 && inst.part < kRockVariants) found = inst.part == before;
    EXPECT_TRUE(found);
}

TEST_F(SceneGatherTest, BlendedMeshesComeLastFromFarToNear) {
    // Listed near to far, with the solid box between them. Blending mixes with what is already on
    // screen, so the solid must be drawn first and the farther glass before the nearer one.
    t.LoadScene(Scene(Mesh("Near", "Box", "GatherGlass", 2) + "," + Mesh("Solid", "Box", "GatherSolid", 5) + "," +
                      Mesh("Far", "Sphere", "GatherGlass", 9)));
    t.Frames(1);
    gather.Gather(t.Scene(), 720, 1280, draw);
    ASSERT_EQ(draw.batches.size(), 3u);
    EXPECT_FALSE(draw.batches[0].transparent);
    EXPECT_TRUE(draw.batches[1].transparent);
    EXPECT_EQ(draw.batches[1].shape, MeshShape::Sphere); // the far one first
    EXPECT_EQ(draw.batches[2].shape, MeshShape::Box);
    // Instance 0 is the solid box, so 1 is the sphere at z = 9, with the alpha of GatherGlass.
    EXPECT_FLOAT_EQ(draw.instances[1].model[14], 9);
    EXPECT_FLOAT_EQ(draw.instances[1].color[3], 0.5f);
}

TEST_F(SceneGatherTest, HiddenRenderersAndObjectsBehindTheCameraAreNotDrawn) {
    // Four renderers, one of them drawn: Behind is 15 units at the camera's back, Off is an
    // inactive object and Disabled has its renderer switched off.
    t.LoadScene(Scene(Mesh("Shown", "Box", "GatherSolid", 3) + "," + Mesh("Behind", "Box", "GatherSolid", -20) + "," +
                      R"({"name":"Off","active":false,"components":[{"type":"MeshRenderer"}]},)" +
                      R"({"name":"Disabled","components":[{"type":"MeshRenderer","enabled":false}]})"));
    t.Frames(1);
    gather.Gather(t.Scene(), 720, 1280, draw);
    EXPECT_EQ(draw.instances.size(), 1u);
}

// Byte for byte the same draw: every list the renderer reads.
template <class T>
void ExpectSameBytes(const std::vector<T>& got, const std::vector<T>& want, const std::string& what, const char* list) {
    // Ends only this helper when the sizes differ, so that memcmp never reads past the shorter
    // list; the caller goes on to the next list.
    ASSERT_EQ(got.size(), want.size()) << what << ": " << list;
    // The data pointer of an empty vector may be null, which memcmp must not be given even for
    // zero bytes.
    if (!want.empty()) {
        // Stricter than comparing floats: 0.0 and -0.0 count as different here.
        EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * sizeof(T)), 0) << what << ": " << list;
    }
}

void ExpectSameDraw(const SceneDraw& got, const SceneDraw& want, const std::string& what) {
    ExpectSameBytes(got.instances, want.instances, what, "instances");
    ExpectSameBytes(got.glows, want.glows, what, "glows");
    ExpectSameBytes(got.particles, want.particles, what, "particles");
    ExpectSameBytes(got.flames, want.flames, what, "flames");
    ExpectSameBytes(got.marks, want.marks, what, "marks");
    // Stops before the loop indexes a list that may be shorter. The fields are then compared one
    // by one, so any padding in a batch plays no part.
    ASSERT_EQ(got.batches.size(), want.batches.size()) << what;
    for (std::size_t i = 0; i < want.batches.size(); ++i) {
        EXPECT_EQ(got.batches[i].shape, want.batches[i].shape) << what;
        EXPECT_EQ(got.batches[i].first, want.batches[i].first) << what;
        EXPECT_EQ(got.batches[i].count, want.batches[i].count) << what;
        EXPECT_EQ(got.batches[i].transparent, want.batches[i].transparent) << what;
    }
    EXPECT_EQ(got.playerMark, want.playerMark) << what;
    EXPECT_EQ(std::memcmp(&got.sky, &want.sky, sizeof want.sky), 0) << what;
    EXPECT_EQ(got.farGroundHeight, want.farGroundHeight) << what;
}

// The gather keeps its own lists of what it draws, from what the scene tells it, and
// each renderer's matrix between frames: after any change, what it gathers must be
// byte for byte what a gather that keeps nothing gathers from a walk over the scene.
TEST_F(SceneGatherTest, WhatIsKeptBetweenFramesIsWhatAFreshGatherWorksOut) {
    // The objects cover different ways for a matrix or a list to change: nested parents, an
    // animated parent over a mesh, a mesh far out of view at x = 300, a blended one, a flame,
    // particles and a mark.
    t.LoadScene(Scene(R"({"name":"Row","position":[0,0,4],"children":[
        {"name":"Block","position":[1,0,0],"components":[{"type":"MeshRenderer","mesh":"Box","materials":["GatherSolid"]}],
         "children":[{"name":"Orb","position":[0,1,0],"components":[{"type":"MeshRenderer","mesh":"Sphere","materials":["GatherEmber"],"castGlow":true}]}]},
        {"name":"Stone","position":[-1,0,2],"components":[{"type":"MeshRenderer","mesh":"Rock","materials":["GatherSolid"]}]}]},
      {"name":"Coin","position":[0,1,6],"components":[{"type":"MeshRenderer","mesh":"Cylinder","materials":["GatherEmber"],"size":[0.5,0.1,0.5]}]},
      {"name":"Dancer","position":[2,0,8],"components":[{"type":"Animator","triggers":["Jump"]}],
       "children":[{"name":"Body","components":[{"type":"MeshRenderer","mesh":"Box","materials":["GatherGlass"]}]}]},
      {"name":"Other","position":[-2,0,5],"components":[{"type":"MeshRenderer","mesh":"Cone","materials":["GatherGlass"]}]},
      {"name":"Far","position":[300,0,7],"components":[{"type":"MeshRenderer","mesh":"Box","materials":["GatherEmber"]}]},
      {"name":"Ground","position":[0,-1,20],"scale":[20,1,60],"components":[{"type":"MeshRenderer","mesh":"Plane","materials":["GatherSolid"]}]},
      {"name":"Fire","position":[0,0,3],"components":[{"type":"MeshRenderer","mesh":"Flame","materials":["GatherEmber"],"size":[0.6,0.9,0.6]}]},
      {"name":"Sparks","position":[0,0,5],"components":[{"type":"ParticleEffect","looping":true,"rate":20,"lifetime":0.3,"playOnAwake":true}]},
      {"name":"Sign","position":[1,0,6],"components":[{"type":"ColourMark","shape":"Diamond"}]})"));
    // These references are held through the whole list of changes, so an entry that uses an object
    // must come before the one that destroys it. That is why the removals stand at the end.
    ember::GameObject& cam = *t.Scene().Find("Cam");
    ember::GameObject& row = *t.Scene().Find("Row");
    ember::GameObject& block = *t.Scene().Find("Row/Block");
    ember::GameObject& stone = *t.Scene().Find("Row/Stone");
    ember::GameObject& coin = *t.Scene().Find("Coin");
    ember::GameObject& dancer = *t.Scene().Find("Dancer");
    ember::GameObject& other = *t.Scene().Find("Other");
    ember::GameObject& far = *t.Scene().Find("Far");
    ember::GameObject& sign = *t.Scene().Find("Sign");
    auto& coinMesh = *coin.GetComponent<ember::MeshRenderer>();
    auto& sparks = t.Find<ember::ParticleEffect>("Sparks");
    std::vector<ember::GameObject*> spawned;
    // The changes run in this order on one scene, and each starts from what the ones before it
    // left. Moving or dropping an entry can break later ones: the moon must have been created
    // before it is looked up to spin, and the block sits under the other object when that is
    // switched off.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing", [] {}},
        {"the row moves", [&] { row.GetTransform().SetLocalPosition({0.5f, 0, 5}); }},
        {"the block turns", [&] { block.GetTransform().SetLocalEulerAngles({0, 30, 10}); }},
        {"the row scales unevenly", [&] { row.GetTransform().SetLocalScale({1, 2, 0.5f}); }},
        {"the coin spins", [&] { coin.GetTransform().SetSpin(90); }},
        {"time passes", [] {}},
        {"the coin's mesh grows", [&] { coinMesh.size = {0.6f, 0.1f, 0.6f}; }},
        {"the coin's mesh moves off centre", [&] { coinMesh.center = {0, 0.3f, 0}; }},
        {"the dancer jumps", [&] { dancer.GetComponent<ember::Animator>()->SetTrigger("Jump"); }},
        {"the block moves under the other", [&] { block.GetTransform().SetParent(&other.GetTransform()); }},
        {"the other is switched off", [&] { other.SetActive(false); }},
        {"the row moves while the other is off", [&] { row.GetTransform().SetLocalPosition({0, 0, 3}); }},
        {"the other is switched on", [&] { other.SetActive(true); }},
        {"the coin's renderer is switched off", [&] { coinMesh.SetEnabled(false); }},
        {"the coin's renderer is switched on", [&] { coinMesh.SetEnabled(true); }},
        {"a renderer is added", [&] { t.Scene().CreateObject("New").AddComponent<ember::MeshRenderer>(); }},
        {"a renderer is added under the row",
         [&] { t.Scene().CreateObject("Late", &row.GetTransform()).AddComponent<ember::MeshRenderer>().mesh = ember::MeshKind::Rock; }},
        {"the far one comes into view", [&] { far.GetTransform().SetLocalPosition({0, 0, 7}); }},
        {"the far one goes out of view", [&] { far.GetTransform().SetLocalPosition({-300, 0, 7}); }},
        {"the far one comes back into view", [&] { far.GetTransform().SetLocalPosition({-1, 1, 9}); }},
        {"the far one stands beyond all the rest", [&] { far.GetTransform().SetLocalPosition({0, 0, 600}); }},
        {"the camera goes to see it", [&] { cam.GetTransform().SetLocalPosition({0, 2, 590}); }},
        {"the camera comes back at once", [&] { cam.GetTransform().SetLocalPosition({0, 2, -5}); }},
        {"a moon circles the spinning coin",
         [&] {
             // The moon's own transform stays untouched after this, yet its place in the world
             // changes with the coin's spin. A matrix kept only until the object itself moves
             // would go stale.
             ember::GameObject& moon = t.Scene().CreateObject("Moon", &coin.GetTransform());
             moon.GetTransform().SetLocalPosition({3, 0, 0});
             moon.AddComponent<ember::MeshRenderer>().mesh = ember::MeshKind::Sphere;
         }},
        {"the moon goes round", [&] { t.Frames(20); }},
        {"the moon spins too", [&] { t.Scene().Find("Coin/Moon")->GetTransform().SetSpin(200); }},
        {"the moon goes round again", [&] { t.Frames(20); }},
        {"the camera turns away", [&] { cam.GetTransform().SetLocalEulerAngles({0, 180, 0}); }},
        {"the row moves while the camera looks away", [&] { row.GetTransform().SetLocalPosition({0, 0, 4}); }},
        {"the camera turns back", [&] { cam.GetTransform().SetLocalEulerAngles({0, 0, 0}); }},
        {"the camera moves on past the row", [&] { cam.GetTransform().SetLocalPosition({0, 2, 7}); }},
        {"the camera comes back", [&] { cam.GetTransform().SetLocalPosition({0, 2, -5}); }},
        {"the sparks stop", [&] { sparks.Stop(); }},
        {"the sparks die out", [&] { t.Frames(30); }},
        {"the sparks play again", [&] { sparks.Play(); }},
        {"the sign moves", [&] { sign.GetTransform().SetLocalPosition({-1, 0.5f, 7}); }},
        {"the sign moves under the row", [&] { sign.GetTransform().SetParent(&row.GetTransform()); }},
        {"the row moves with the sign", [&] { row.GetTransform().SetLocalPosition({0.5f, 0, 4}); }},
        {"the sign grows", [&] { sign.GetComponent<ember::ColourMark>()->size = 0.9f; }},
        {"the sign is switched off", [&] { sign.SetActive(false); }},
        {"the sign is switched on", [&] { sign.SetActive(true); }},
        {"the dancer's animator is switched off", [&] { dancer.GetComponent<ember::Animator>()->SetEnabled(false); }},
        {"the stone moves under the dancer", [&] { stone.GetTransform().SetParent(&dancer.GetTransform()); }},
        {"the dancer's animator is switched on", [&] { dancer.GetComponent<ember::Animator>()->SetEnabled(true); }},
        {"the dancer dances", [&] { dancer.GetComponent<ember::Animator>()->SetBool("Dance", true); }},
        {"the stone moves to the root", [&] { stone.GetTransform().SetParent(nullptr); }},
        {"the row is switched off", [&] { row.SetActive(false); }},
        {"the row is switched on", [&] { row.SetActive(true); }},
        {"the fire's renderer is switched off", [&] { t.Find<ember::MeshRenderer>("Fire").SetEnabled(false); }},
        {"the fire's renderer is switched on", [&] { t.Find<ember::MeshRenderer>("Fire").SetEnabled(true); }},
        {"a crowd is spawned at once",
         [&] {
             // Fills 100 columns, x from -50 to 49, by 50 rows, z from 0 to 98 in steps of 2. Many
             // renderers thus arrive between two gathers, and the kept lists must grow in one go.
             for (int i = 0; i < 5000; ++i) {
                 ember::GameObject& o = t.Scene().CreateObject("Crowd");
                 o.GetTransform().SetLocalPosition({static_cast<float>(i % 100) - 50.0f, 0, static_cast<float>(i / 100) * 2.0f});
                 o.AddComponent<ember::MeshRenderer>();
                 // Keeps the addresses so that the next entry can destroy just these objects.
                 spawned.push_back(&o);
             }
         }},
        {"the crowd goes", [&] {
             // Destroy leaves the removal pending until the frame runs, so the first comparison
             // meets the crowd in that state. The coin further down goes through DestroyNow
             // instead, with no frame in between.
             for (ember::GameObject* o : spawned) t.Scene().Destroy(*o);
         }},
        {"the other goes", [&] { t.Scene().Destroy(other); }},
        {"the coin goes at once", [&] { t.Scene().DestroyNow(coin); }},
        {"the row goes", [&] { t.Scene().Destroy(row); }},
    };
    // Adds up what the new gatherers drew, so that a run of empty but equal draws cannot pass.
    std::size_t drawn = 0;
    auto compare = [&](const std::string& what) {
        // The fixture's gatherer carries its state over from the previous comparison, while the
        // one below is made anew each time. No frame runs between the two, so both read the same
        // scene.
        gather.Gather(t.Scene(), 720, 1280, draw);
        SceneGather fresh;
        SceneDraw want;
        fresh.Gather(t.Scene(), 720, 1280, want);
        ExpectSameDraw(draw, want, what);
        drawn += want.instances.size();
    };
    for (const auto& [what, change] : changes) {
        change();
        // Before the frame ends, with a destruction still pending, and after it.
        compare(std::string(what) + ", at once");
        t.Frames(1);
        compare(what);
    }
    // Two comparisons are made for each change, so this asks for more than three instances a
    // gather on average.
    EXPECT_GT(drawn, std::size(changes) * 6);
}

// What lies wholly outside the view is passed over; a glow that reaches into the view
// from a mesh just outside it is kept.
TEST_F(SceneGatherTest, MeshesWhollyOutOfViewAreNotDrawn) {
    // With the 50 degree field of view taken vertically, half the view is 10 * tan(25) = 4.66 high
    // at z = 5, and 4.66 * 720 / 1280 = 2.62 wide. JustOut reaches from x = 2.8 to 3.8: the sphere
    // is outside, but its halo is wider than that.
    t.LoadScene(Scene(Mesh("Ahead", "Box", "GatherSolid", 5) + "," +
                      R"({"name":"FarRight","position":[200,0,5],"components":[{"type":"MeshRenderer","mesh":"Box","materials":["GatherEmber"]}]},)" +
                      R"({"name":"Beyond","position":[0,0,5000],"components":[{"type":"MeshRenderer","mesh":"Box","materials":["GatherSolid"]}]},)" +
                      R"({"name":"JustOut","position":[3.3,0,5],"components":[{"type":"MeshRenderer","mesh":"Sphere","materials":["GatherEmber"],"castGlow":true}]})"));
    t.Frames(1);
    gather.Gather(t.Scene(), 720, 1280, draw);
    ASSERT_EQ(draw.instances.size(), 2u); // Ahead, and JustOut whose glow may reach in
    EXPECT_FLOAT_EQ(draw.instances[1].model[12], 3.3f);
    // FarRight has the emissive material too, but at x = 200 it is dropped together with any halo.
    ASSERT_EQ(draw.glows.size(), 1u);
    EXPECT_FLOAT_EQ(draw.glows[0].x, 3.3f);
}

TEST_F(SceneGatherTest, ColourMarksShowTheirShapesWhileSwitchedOnAndTheFlamesIsKept) {
    t.LoadScene(Scene(R"({"name":"Lantern","position":[1,0,6],"components":[
        {"type":"ColourMark","shape":"Diamond","offset":[0,2,0],"size":0.8}]},
      {"name":"Flame","position":[0,0,3],"components":[{"type":"ColourMark","shape":"Triangle","player":true}]},
      {"name":"Unlit","active":false,"components":[{"type":"ColourMark"}]})"));
    t.Frames(1);
    gather.Gather(t.Scene(), 720, 1280, draw);
    // The lantern and the flame; the inactive Unlit adds none. The flame's shape is also given on
    // its own as playerMark.
    ASSERT_EQ(draw.marks.size(), 2u);
    EXPECT_EQ(draw.marks[0].shape, static_cast<float>(SpriteShape::Diamond));
    // The lantern stands at y = 0, so the height comes from the mark's offset.
    EXPECT_FLOAT_EQ(draw.marks[0].y, 2);
    EXPECT_FLOAT_EQ(draw.marks[0].size, 0.8f);
    EXPECT_EQ(draw.playerMark, static_cast<int>(SpriteShape::Triangle));
    gather.SetColourMarks(false);
    gather.Gather(t.Scene(), 720, 1280, draw);
    // Switching the marks off takes effect at the next gather, and -1 then stands for no player
    // mark.
    EXPECT_TRUE(draw.marks.empty());
    EXPECT_EQ(draw.playerMark, -1);
}

TEST_F(SceneGatherTest, AFlameIsACardOnItsFootThatGlowsAndLeansAgainstASidewaysMove) {
    // The box is 0.9 high with its centre 0.45 above the object, so its foot is at 0.45 - 0.9 / 2
    // = 0, where the card must stand.
    t.LoadScene(Scene(Mesh("Fire", "Flame", "GatherEmber", 3, R"(,"castGlow":true,"size":[0.6,0.9,0.6],"center":[0,0.45,0])")));
    t.Frames(1);
    gather.Gather(t.Scene(), 720, 1280, draw);
    EXPECT_TRUE(draw.instances.empty()); // fire, not a mesh
    ASSERT_EQ(draw.flames.size(), 1u);
    EXPECT_EQ(draw.glows.size(), 1u);
    const FlameCard& card = draw.flames[0];
    EXPECT_NEAR(card.y, 0, 1e-5f); // the foot, under the box's centre
    EXPECT_NEAR(card.z, 3, 1e-5f);
    // The card is taller than the mesh's box, so a check for equality with the size would fail.
    EXPECT_GT(card.height, 0.9f);
    EXPECT_FLOAT_EQ(card.intensity, 2);
    // At the first gather there is no earlier position to tell a movement from, so the flame
    // stands upright.
    EXPECT_FLOAT_EQ(card.lean, 0);
    // A hop to the right: the tip trails to the left, then settles upright.
    auto& fire = t.Scene().Find("Fire")->GetTransform();
    // The lean builds up from one gather to the next, so each step needs its own frame and Gather.
    // Moving the flame 1.5 units at once would not test the same thing.
    for (int i = 0; i < 5; ++i) {
        fire.SetLocalPosition(fire.LocalPosition() + ember::Vec3{0.3f, 0, 0});
        t.Frames(1);
        gather.Gather(t.Scene(), 720, 1280, draw);
    }
    EXPECT_LT(draw.flames[0].lean, -0.1f);
    // Sixty frames at rest, still gathered one by one, give the lean time to die away.
    for (int i = 0; i < 60; ++i) {
        t.Frames(1);
        gather.Gather(t.Scene(), 720, 1280, draw);
    }
    EXPECT_NEAR(draw.flames[0].lean, 0, 0.01f);
}

// A flame drawn smaller than designed is a low fire and gutters: steady at its designed
// size and down to 0.77 of it, all but out at half, in between by its size.
TEST_F(SceneGatherTest, AFlameDrawnSmallGutters) {
    t.LoadScene(Scene(Mesh("Fire", "Flame", "GatherEmber", 3, R"(,"size":[0.6,0.9,0.6],"center":[0,0.45,0])")));
    // Between the two bounds the gutter runs in a straight line: at 0.635 it is (0.77 - 0.635) /
    // (0.77 - 0.5) = 0.5. The outer cases show that it stays within 0 and 1: a flame at 1.4 does
    // not go below 0, nor one at 0.2 above 1.
    const struct {
        float scale, gutter;
    } cases[] = {{1.4f, 0}, {1.0f, 0}, {0.77f, 0}, {0.635f, 0.5f}, {0.5f, 1}, {0.2f, 1}};
    for (const auto& c : cases) {
        // The object's scale is what shrinks the flame here; the mesh size in the scene stays as
        // the designed size it is measured against. The same gatherer serves all cases, so the
        // value must follow the present scale and not the one before.
        t.Find<ember::Transform>("Fire").SetLocalScale({c.scale, c.scale, c.scale});
        t.Frames(1);
        gather.Gather(t.Scene(), 720, 1280, draw);
        ASSERT_EQ(draw.flames.size(), 1u);
        EXPECT_NEAR(draw.flames[0].gutter, c.gutter, 1e-4f) << "scale " << c.scale;
    }
}

TEST_F(SceneGatherTest, EmissiveMeshesGlowAsWideAsTheirScale) {
    t.LoadScene(Scene(Mesh("Flame", "Sphere", "GatherEmber", 3, R"(,"castGlow":true)") + "," +
                      Mesh("Plain", "Box", "GatherSolid", 4)));
    t.Frames(1);
    gather.Gather(t.Scene(), 720, 1280, draw);
    ASSERT_EQ(draw.glows.size(), 1u);
    const float small = draw.glows[0].size;
    // The sphere is instance 1 although it comes first in the scene, as the box batch goes ahead
    // of the sphere batch. Its red emission is 1 * 2.
    EXPECT_FLOAT_EQ(draw.instances[1].emission[0], 2.0f); // colour times strength
    // Only the scale changes, and no frame runs before the next gather. Both the halo and the
    // matrix must double from the transform alone.
    t.Find<ember::Transform>("Flame").SetLocalScale({2, 2, 2});
    gather.Gather(t.Scene(), 720, 1280, draw);
    EXPECT_NEAR(draw.glows[0].size, 2 * small, 1e-4);
    EXPECT_NEAR(draw.instances[1].model[0], 2, 1e-5);
}

TEST_F(SceneGatherTest, LongEmissiveStripsGetNoHaloThatWouldWashTheScreen) {
    // A lane stripe: a halo as wide as its length would cover the whole view.
    t.LoadScene(Scene(Mesh("Stripe", "Box", "GatherEmber", 3, R"(,"size":[0.06,0.01,86])") + "," +
                      Mesh("Lamp", "Sphere", "GatherEmber", 6, R"(,"size":[0.5,0.5,0.5])") + "," +
                      Mesh("Edge", "Box", "GatherEmber", 8, R"(,"size":[0.9,0.3,0.3])")));
    t.Frames(1);
    gather.Gather(t.Scene(), 720, 1280, draw);
    // The lamp and the edge keep their halos, so being three times as long as it is high, 0.9
    // against 0.3, does not rule a mesh out. Neither does the emissive material alone earn one, as
    // the 86 unit stripe shows.
    ASSERT_EQ(draw.glows.size(), 2u);
    // The glows are told apart by z; the stripe's centre would have shown up as 3.
    EXPECT_FLOAT_EQ(draw.glows[0].z, 6);
    EXPECT_FLOAT_EQ(draw.glows[1].z, 8);
    EXPECT_EQ(draw.instances.size(), 3u); // the stripe is still drawn
}

TEST_F(SceneGatherTest, TheFarGroundCarriesOnTheWidestGroundPlane) {
    auto& lib = ember::MaterialLibrary::Global();
    lib.Set("GatherGrass", {{0.1f, 0.3f, 0.2f, 1}, {0, 0, 0, 1}, 0, false});
    // A ground of 100 by 200, against the 2 by 2 mat that is listed before it in the scene: the
    // size must decide, not the order. The mat lies higher, at 0.3, so taking the wrong plane
    // would show in the height.
    const std::string ground = R"({"name":"Ground","position":[0,-0.4,20],"components":[{"type":"MeshRenderer",)"
                               R"("mesh":"Plane","size":[100,1,200],"materials":["GatherGrass"]}]})";
    const std::string mat = R"({"name":"Mat","position":[0,0.3,2],"components":[{"type":"MeshRenderer",)"
                            R"("mesh":"Plane","size":[2,1,2],"materials":["GatherSolid"]}]})";
    t.LoadScene(Scene(mat + "," + ground));
    t.Frames(1);
    gather.Gather(t.Scene(), 720, 1280, draw);
    // Both values come from the wide plane: its height, and the green of GatherGrass.
    EXPECT_FLOAT_EQ(draw.farGroundHeight, -0.4f);
    EXPECT_FLOAT_EQ(draw.sky.ground.g, 0.3f);
    // The sky meets the fog at the horizon, so the fogged far end shows no seam.
    EXPECT_FLOAT_EQ(draw.sky.horizon.r, draw.look.fogColor.r);
    EXPECT_FLOAT_EQ(draw.sky.horizon.b, draw.look.fogColor.b);
    // Without a ground plane the far ground keeps its own height.
    t.LoadScene(Scene(Mesh("A", "Box", "GatherSolid", 1)));
    // The same gatherer is used for the new scene, so nothing it kept from the old ground may show
    // in this draw.
    t.Frames(1);
    gather.Gather(t.Scene(), 720, 1280, draw);
    EXPECT_FLOAT_EQ(draw.farGroundHeight, kFarGroundHeight);
}

TEST_F(SceneGatherTest, MeshSizeAndCentreApplyBeforeTheTransform) {
    // The centre offset (0, 0, 3) turns with the object into (3, 0, 0), which gives x = 1 + 3 = 4
    // and leaves z at 10. Added after the turn, it would give x = 1 and z = 13.
    t.LoadScene(Scene(R"({"name":"Lane","position":[1,0,10],"rotation":[0,90,0],"components":[
      {"type":"MeshRenderer","mesh":"Box","materials":["GatherSolid"],"size":[2,1,1],"center":[0,0,3]}]})"));
    t.Frames(1);
    gather.Gather(t.Scene(), 720, 1280, draw);
    ASSERT_EQ(draw.instances.size(), 1u);
    const float* m = draw.instances[0].model;
    // Turned 90 degrees about y: local +z (the centre offset) points along world +x.
    EXPECT_NEAR(m[12], 4, 1e-4);
    EXPECT_NEAR(m[14], 10, 1e-4);
    // Elements 0 and 2 belong to the matrix's first axis, which the turn has swung from x onto z.
    // Its length, and not a single element, therefore shows the size of 2.
    EXPECT_NEAR(std::hypot(m[0], m[2]), 2, 1e-4);
}

TEST_F(SceneGatherTest, LiveParticlesBecomeSprites) {
    // With a rate of 0 the burst is the only source of particles, and their lifetime of 2 lets
    // them outlast the three frames.
    t.LoadScene(Scene(R"({"name":"Sparks","position":[0,0,5],"components":[
      {"type":"ParticleEffect","burst":12,"rate":0,"lifetime":2,"playOnAwake":true}]})"));
    t.Frames(3);
    gather.Gather(t.Scene(), 720, 1280, draw);
    const auto& fx = t.Find<ember::ParticleEffect>("Sparks");
    EXPECT_EQ(draw.particles.size(), fx.ParticleCount());
    // Keeps the comparison above from passing with zero on both sides.
    EXPECT_GT(draw.particles.size(), 0u);
}

TEST_F(SceneGatherTest, WithoutACameraNothingButTheLookIsGathered) {
    // Written out in full because Scene() would add a camera. The look must still come through, as
    // the other draw contents stay empty.
    t.LoadScene(R"({"name":"Dark","look":{"fogEnd":12},"objects":[{"name":"Box","components":[{"type":"MeshRenderer"}]}]})");
    t.Frames(1);
    gather.Gather(t.Scene(), 720, 1280, draw);
    EXPECT_FALSE(draw.hasCamera);
    EXPECT_TRUE(draw.instances.empty());
    EXPECT_EQ(draw.look.fogEnd, 12);
}

TEST_F(SceneGatherTest, TheCameraProjectsWhatItLooksAtIntoTheMiddle) {
    t.LoadScene(Scene(Mesh("Ahead", "Box", "GatherSolid", 5)));
    t.Frames(1);
    gather.Gather(t.Scene(), 720, 1280, draw);
    // The camera is not turned, so a point at its own height of 2, straight ahead, lies on the
    // viewing axis and must land at 0, 0. The depth is checked against the range from -1 to 1 that
    // holds between the near and far planes.
    const ember::Vec3 ndc = draw.viewProj.TransformPoint({0, 2, 10});
    EXPECT_NEAR(ndc.x, 0, 1e-4);
    EXPECT_NEAR(ndc.y, 0, 1e-4);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
    EXPECT_LT(draw.viewProj.TransformPoint({0, 0, 10}).y, 0); // lower in the world, lower on screen
}

} // namespace
} // namespace emberlane::render
