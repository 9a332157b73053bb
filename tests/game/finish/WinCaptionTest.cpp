// The shipped win screen promises a new flame only while one is left to win: with
// every skin unlocked its caption says so and the unlock bar is put away.
#include "engine/scene/GameObject.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/Messages.hpp"
#include "game/flow/VariablesSaver.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

using namespace emberlane;
using ember::test::TestEngine;

namespace {

const char* kScene = R"({"objects": [
  {"name": "Flow", "components": [{"type": "VariablesSaver"}]},
  {"prefab": "finishing_screen", "name": "Finishing Screen"}
]})";

struct Row {
    int currentSkin;
    const char* caption;
    bool barShown;
};

class WinCaptionTest : public ::testing::TestWithParam<Row> {};

TEST_P(WinCaptionTest, TheCaptionTellsWhetherAFlameIsLeftToWin) {
    TestEngine t;
    t.settings.Set(VariablesSaver::CurrentSkinIndexVariable, GetParam().currentSkin);
    t.LoadScene(kScene);
    t.Frames(1);
    auto* sender = &t.Object("Flow").GetTransform();
    t.Get().Bus().Publish(GameMessage(sender, GameMessage::Type::FINISH_GAME_FINISH, ember::Payload::Bool(true)));
    t.Get().Bus().Publish(GameMessage(sender, GameMessage::Type::FINISH_SCREEN_SHOW));
    t.Run(2.0f);
    EXPECT_EQ(t.Find<ember::Text>("Finishing Screen/Win/Panel/Skins/Caption").GetText(), GetParam().caption);
    EXPECT_EQ(t.Object("Finishing Screen/Win/Panel/Skins/Percent").ActiveSelf(), GetParam().barShown);
}

// Three skins: 0 and 1 leave one to win, 2 is the last.
INSTANTIATE_TEST_SUITE_P(Skins, WinCaptionTest,
                         ::testing::Values(Row{0, "NEW FLAME", true}, Row{1, "NEW FLAME", true},
                                           Row{2, "ALL FLAMES UNLOCKED", false}));

} // namespace
