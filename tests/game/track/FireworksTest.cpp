// Fireworks hide at the first frame and show, with their effects, only on a win.
#include "engine/render/ParticleEffect.hpp"
#include "game/core/Messages.hpp"
#include "game/track/Fireworks.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

using namespace emberlane;
using ember::test::TestEngine;

namespace {

// Burst would play from the start by its own setting, so finding it silent later means that hiding
// its parent stopped it. Asleep carries the same component on an object that is inactive from the
// load on.
const char* kScene = R"({"objects": [
  {"name": "Sender"},
  {"name": "Fireworks", "components": [{"type": "Fireworks"}], "children": [
    {"name": "Burst", "components": [{"type": "ParticleEffect", "playOnAwake": true, "burst": 20}]}]},
  {"name": "Asleep", "active": false, "components": [{"type": "Fireworks"}]}
]})";

TEST(FireworksTest, ShownOnlyByAWin) {
    struct Case {
        const char* what;
        std::vector<bool> finishes;
        bool shown;
    };
    const Case cases[] = {
        {"nothing yet", {}, false},
        {"a win", {true}, true},
        {"a loss", {false}, false},
        {"a loss does not hide what a win showed", {true, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case keeps a win shown in one row from leaking into the next.
        TestEngine t;
        t.LoadScene(kScene);
        EXPECT_TRUE(t.Object("Fireworks").ActiveSelf()) << "active at load, so it gets its first frame";
        t.Frames(1);
        // The results are published back to back after the first frame has hidden the object. With
        // {true, false} the win shows it and the loss right behind it must leave it shown; with an
        // empty list it just stays hidden.
        for (bool won : c.finishes)
            t.Get().Bus().Publish(GameMessage(&t.Object("Sender").GetTransform(), GameMessage::Type::FINISH_GAME_FINISH,
                                              ember::Payload::Bool(won)));
        t.Frames(1);
        EXPECT_EQ(t.Object("Fireworks").ActiveSelf(), c.shown);
        EXPECT_EQ(t.Find<ember::ParticleEffect>("Fireworks/Burst").IsPlaying(), c.shown) << "the effects go off with it";
        EXPECT_FALSE(t.Object("Asleep").ActiveSelf()) << "an object that starts inactive never reacts";
    }
}

} // namespace
