// The UI manager through the tiny HUD: the panels it moves on each phase message, the
// guard that drops a second move, and the finish panel's arrow and number.
#include "HudFixture.hpp"
#include "game/ui/ShowNHideMove.hpp"
#include "game/ui/ShowNHideOpacity.hpp"

#include <gmock/gmock.h>

using namespace emberlane;
using namespace emberlane::test;
using GameType = GameMessage::Type;
using ember::Vec3;

namespace {

// Logs each panel move through moveObserver, a static hook shared by the whole program. The lambda
// captures this, so a Moves must stay where it was built, and a second live one would take over
// the first one's notifications. The destructor clears the hook so that no later move calls into a
// dead log.
struct Moves {
    std::vector<std::string> log; // "FireScreen hide start"
    Moves() {
        ShowNHideMove::moveObserver = [this](const ShowNHideMove& m, bool show, ShowNHideMove::MovePhase p) {
            log.push_back(std::string(m.Object().Name()) + (show ? " show " : " hide ") +
                          (p == ShowNHideMove::MovePhase::Start ? "start" : "end"));
        };
    }
    ~Moves() { ShowNHideMove::moveObserver = nullptr; }
};

TEST(UIManagerTest, StartGameMovesAllFourPanelsInTheSameFrame) {
    Hud h;
    Moves moves;
    h.Publish(GameType::START_GAME);
    // ElementsAre also fixes the order: the start screen begins to leave before the three game
    // panels come in. No frame has run since Publish, so the starts happen inside the message
    // itself.
    EXPECT_THAT(moves.log, ::testing::ElementsAre("StartScreen hide start", "FireScreen show start",
                                                  "LevelScreen show start", "MoneyScreen show start"));
    for (const char* panel : {"StartScreen", "FireScreen", "LevelScreen", "MoneyScreen"})
        EXPECT_TRUE(h.t.Find<ShowNHideMove>(std::string("Canvas/") + panel).IsMoving()) << panel;
    EXPECT_FALSE(h.t.Find<ShowNHideMove>("Canvas/FinishScreen").IsMoving());
    // One second is enough for all four moves to finish: four starts plus four ends make the 8
    // lines.
    h.t.Run(1);
    EXPECT_EQ(moves.log.size(), 8u);
    EXPECT_EQ(h.t.Object("Canvas/FireScreen/Bar").GetTransform().LocalPosition(), Vec3{});
    // A hidden panel's child ends 1000 above its shown position.
    EXPECT_EQ(h.t.Object("Canvas/StartScreen/Tap").GetTransform().LocalPosition(), (Vec3{0, 1000, 0}));
}

TEST(UIManagerTest, APhaseMessageDuringTheFirePanelsMoveIsDropped) {
    struct Case {
        const char* what;
        GameType first; // START_GAME shows the fire panel, FINISH_GAME_START hides it
        Vec3 bar;       // where the bar ends up
    };
    const Case cases[] = {
        {"extinguished while the panel still comes in", GameType::START_GAME, {0, 0, 0}},
        {"extinguished while the panel leaves for the finish", GameType::FINISH_GAME_START, {0, 1000, 0}},
    };
    for (const Case& c : cases) {
        Hud h;
        // The fire panel has to be in place before it can leave. Moves is built only after this,
        // so the opening's own starts stay out of the log.
        if (c.first == GameType::FINISH_GAME_START) {
            h.Publish(GameType::START_GAME);
            h.t.Run(1);
        }
        Moves moves;
        h.Publish(c.first);
        // Two frames leave the first move still running when the fire message arrives, which is
        // the state the guard is for.
        h.t.Frames(2);
        h.t.Get().Bus().Publish(FireMessage(nullptr, FireMessage::Type::FIRE_EXTINGUISHED));
        h.t.Run(1.5f);
        int fireMoves = 0;
        // rfind with position 0 is a prefix test. Only starts count, so one complete move adds 1
        // and not 2.
        for (const std::string& line : moves.log) fireMoves += line.rfind("FireScreen", 0) == 0 && line.ends_with("start");
        EXPECT_EQ(fireMoves, 1) << c.what;
        EXPECT_EQ(h.t.Object("Canvas/FireScreen/Bar").GetTransform().LocalPosition(), c.bar) << c.what;
    }
}

TEST(UIManagerTest, TheFinishScreensDurationsComeBackEvenWhenTheCallIsDropped) {
    Hud h;
    EXPECT_EQ(h.Ui().ShowFinishScreen(), 0.75f);
    EXPECT_EQ(h.Ui().HideFinishScreen(), 0.25f); // dropped: the show still runs
    EXPECT_EQ(h.Ui().ShowFinishScreen(), 0.75f);
}

TEST(UIManagerTest, FinishSliderSetPlacesTheArrowBetweenItsEndsClamped) {
    Hud h;
    // x runs from -300 to 300, so 0.25 gives -300 + 0.25 * 600 = -150. 1.3 and -0.2 stop at the
    // ends.
    const std::pair<float, float> cases[] = {{0, -300}, {0.25f, -150}, {1, 300}, {1.3f, 300}, {-0.2f, -300}};
    for (auto [percent, x] : cases) {
        h.Ui().FinishSliderSet(percent);
        EXPECT_EQ(h.t.Object("Canvas/FinishScreen/Slider/Arrow").GetTransform().LocalPosition(), (Vec3{x, 100, 0}))
            << percent;
    }
}

TEST(UIManagerTest, SetFinishNumberShowsTheNumberThenFadesIt) {
    Hud h;
    auto& label = h.t.Find<ember::Text>("Canvas/FinishScreen/Counter");
    h.Ui().SetFinishNumber(3);
    EXPECT_EQ(label.text, "3");
    EXPECT_TRUE(h.t.Find<ShowNHideOpacity>("Canvas/FinishScreen/Counter").IsFading());
    // No frame has run since the call, yet the alpha is already below 1. The second number must
    // not lift it back up.
    const float first = label.color.a;
    EXPECT_LT(first, 1.0f);
    h.t.Frames(3);
    // A new number during the fade is written at once and goes on fading.
    h.Ui().SetFinishNumber(2);
    EXPECT_EQ(label.text, "2");
    EXPECT_LT(label.color.a, first);
    h.t.Run(1);
    EXPECT_EQ(label.color.a, 0.0f);
}

} // namespace
