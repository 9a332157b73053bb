/*
 * Plays the build list from index 0 to its last level in one recorded session, one frame per pass
 * of a single loop. Before each step at most one party drives the pointer: the release of an
 * earlier press, the tap on Next, or the autopilot. Messages from the game's bus tell the loop
 * when a level is decided and when its win screen shows, and a change of build index starts the
 * bookkeeping afresh.
 */
#include "app/autoplay/GameRun.hpp"

#include "app/core/GameSessionHost.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "engine/reactive/SubscriptionBag.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/core/Messages.hpp"

namespace emberlane {

namespace {

// The button is recognised by this operation, not by its label or object name, so the spelling
// must match exactly.
constexpr const char* kNextOperation = "TransferToNextlevel";

// The Next button's centre in viewport units once it is on the screen.
std::optional<ember::Vec2> NextButton(const ember::Scene& scene) {
    for (const ember::Button* b : scene.FindAllOfType<ember::Button>()) {
        if (b->operation != kNextOperation || !b->Enabled() || !b->interactable) continue;
        const auto* rt = b->Object().GetComponent<ember::RectTransform>();
        const ember::Canvas* canvas = rt ? rt->OwningCanvas() : nullptr;
        if (!canvas) continue;
        const ember::UiRect r = rt->ScreenRect();
        // The rectangle is in the canvas's reference units, so dividing gives 0 to 1. With a
        // reference width of 1000, x 300 and width 400 become 0.3 and 0.7, centre 0.5.
        const float x0 = r.x / canvas->referenceWidth, x1 = (r.x + r.width) / canvas->referenceWidth;
        const float y0 = r.y / canvas->referenceHeight, y1 = (r.y + r.height) / canvas->referenceHeight;
        // A button that is still partly outside, for instance while sliding in, does not count
        // yet.
        if (x0 < 0 || y0 < 0 || x1 > 1 || y1 > 1) continue;
        return ember::Vec2{(x0 + x1) / 2, (y0 + y1) / 2};
    }
    return std::nullopt;
}

} // namespace

GameRunResult PlayGame(const LevelRunSetup& setup) {
    GameRunResult result;
    SessionSetup session;
    session.assets = setup.assets;
    session.startIndex = 0;
    session.seed = setup.seed;
    session.dt = setup.dt;
    session.trace = setup.trace;
    session.record = true;
    AutopilotSession run;
    GameSessionHost& host = run.host;
    if (!run.Open(std::move(session))) {
        result.error = host.Error();
        return result;
    }
    ember::Engine& engine = host.Engine();
    // Leaves out the transfer scene at index 0, so this is also the build index of the last level:
    // 11 entries give levels 1 to 10.
    result.levels = engine.GetBuildList().Count() - 1;

    // Empty while the level is undecided, then true for a win and false for a loss.
    std::optional<bool> won;
    bool finishShown = false;
    // Declared after the flags and the session, so it is destroyed before them; its handler holds
    // the flags by reference.
    ember::SubscriptionBag ears;
    engine.Bus()
        .Receive<GameMessage>()
        .Subscribe([&](const GameMessage& m) {
            if (m.type == GameMessage::Type::FINISH_GAME_FINISH) won = m.data.ToBool();
            if (m.type == GameMessage::Type::FINISH_SCREEN_SHOW) finishShown = true;
        })
        .AddTo(ears);

    std::optional<Autopilot> pilot;
    // Differs from the starting index, so the first pass enters the reset below, which creates the
    // pilot.
    int scene = -2;
    long sceneFrames = 0;
    std::optional<ember::Vec2> lastButton;
    int steady = 0;
    bool pressed = false;
    bool counted = false; // this level's win is counted
    const long perLevel = host.StepsIn(setup.maxSeconds);
    long tail = -1; // frames still to play after the last win
    while (tail != 0) {
        const int index = engine.ActiveScene().BuildIndex();
        // The old win must be forgotten here, or the new level would count as already won.
        // `pressed` is left alone on purpose: a press held across the change still needs its
        // release.
        if (index != scene) {
            scene = index;
            sceneFrames = 0;
            pilot.emplace(setup.pilot);
            won.reset();
            finishShown = false;
            lastButton.reset();
            steady = 0;
            counted = false;
        }
        if (++sceneFrames > perLevel) {
            result.error = "level " + std::to_string(index) + " took longer than its time";
            break;
        }
        const double t = engine.Time().time + static_cast<double>(setup.dt);
        // Comes first so that a press on Next lasts exactly one frame, whatever else has changed.
        if (pressed) {
            host.Pointer().Release();
            pressed = false;
        } else if (won && !*won) {
            result.error = "the autopilot lost level " + std::to_string(index);
            break;
        } else if (won && finishShown && index < result.levels) {
            // Next, once the win screen has come to rest.
            const auto button = NextButton(engine.ActiveScene());
            // Counts frames in which the button stood exactly where it was the frame before. At
            // heights 0.40, 0.35, 0.35, 0.35, 0.35 it runs 0, 0, 1, 2, 3, so the press comes on
            // the fifth. If the scene then stays, the count starts over and Next is pressed again.
            steady = button && lastButton && button->x == lastButton->x && button->y == lastButton->y ? steady + 1 : 0;
            lastButton = button;
            if (steady >= 3) {
                host.Pointer().Press(button->x, button->y);
                pressed = true;
                steady = 0;
            }
        } else if (index > 0 && !won) {
            pilot->BeforeFrame(engine, host.Pointer(), t);
        }
        if (!host.Step()) {
            result.error = host.Error();
            break;
        }
        if (index > 0 && !won) pilot->AfterFrame(engine);
        // `won` stays true for all the frames of the win screen, so `counted` keeps the level from
        // being added more than once.
        if (won && *won && !counted) {
            counted = true;
            ++result.levelsWon;
        }
        // The last level's win screen, and a second of it.
        if (counted && finishShown && index == result.levels && tail < 0) tail = host.StepsIn(1.0f);
        // The frame that set the tail is already its first, so a tail of 50 leaves 49 more frames
        // to play.
        if (tail > 0) --tail;
    }
    // Reached after a break as well, so a lost or stalled run also hands over its recording.
    host.EndRun();
    result.replay = host.Recording();
    return result;
}

} // namespace emberlane
