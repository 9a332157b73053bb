/*
 * Plays one level to its decision without a window and sums up how it went. PlayLevel opens the
 * session, subscribes to the game's messages, then frame by frame lets the pilot set the pointer,
 * steps the host and lets the pilot look at the result. The message handlers write to locals that
 * the loop reads after the step, so a win or a loss is what the game announced. Coins, times and
 * the script are gathered once the loop has ended.
 */
#include "app/autoplay/LevelRun.hpp"

#include "app/core/GameSessionHost.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "engine/reactive/SubscriptionBag.hpp"
#include "engine/splines/SplineFollower.hpp"
#include "game/core/Messages.hpp"
#include "game/run/FollowerSpline.hpp"
#include "game/track/Coins.hpp"
#include "game/track/GapObstacle.hpp"
#include "game/track/Obstacle.hpp"

namespace emberlane {

const char* OutcomeName(LevelRunResult::Outcome outcome) {
    switch (outcome) {
    case LevelRunResult::Outcome::Won: return "won";
    case LevelRunResult::Outcome::Lost: return "lost";
    case LevelRunResult::Outcome::NoFinish: return "no finish";
    case LevelRunResult::Outcome::TimedOut: return "timed out";
    case LevelRunResult::Outcome::Failed: return "failed";
    }
    return "?";
}

namespace {

// True when every lane follower stands at the end of its spline.
bool AtTrackEnd(const ember::Scene& scene) {
    // Stays false when no lane has a spline, so such a scene never counts as run to its end.
    bool any = false;
    for (const FollowerSpline* lane : scene.FindAllOfType<FollowerSpline>()) {
        const auto* f = lane->GetComponent<ember::SplineFollower>();
        if (!f || !f->spline) continue;
        if (!f->AtEnd()) return false;
        any = true;
    }
    return any;
}

} // namespace

LevelRunResult PlayLevel(const LevelRunSetup& setup) {
    LevelRunResult result;
    SessionSetup session;
    session.assets = setup.assets;
    session.scene = setup.scene;
    session.startIndex = setup.buildIndex;
    session.seed = setup.seed;
    session.dt = setup.dt;
    session.trace = setup.trace;
    // No script: the autopilot moves the live pointer, as a window's mouse would.
    AutopilotSession run;
    GameSessionHost& host = run.host;
    // The outcome is Failed by default until it is set after the loop, so the early returns need
    // only fill in the error.
    if (!run.Open(std::move(session))) {
        result.error = host.Error();
        return result;
    }
    ember::Engine& engine = host.Engine();
    result.sceneName = engine.ActiveScene().Name();

    // What the run needs to know of its course, heard rather than asked for.
    std::optional<double> startedAt, finishReached, decidedAt;
    // Empty until the game decides. The first decision stands: a fire that goes out after a win
    // does not turn it into a loss.
    std::optional<bool> won;
    // Declared after the session and the locals the handlers capture by reference, so it is
    // destroyed before them.
    ember::SubscriptionBag ears;
    engine.Bus()
        .Receive<GameMessage>()
        .Subscribe([&](const GameMessage& m) {
            const double now = engine.Time().time;
            if (m.type == GameMessage::Type::START_GAME && !startedAt) startedAt = now;
            if (m.type == GameMessage::Type::FINISH_GAME_START && !finishReached) finishReached = now;
            if (m.type == GameMessage::Type::FINISH_GAME_FINISH && !won) {
                won = m.data.ToBool();
                decidedAt = now;
            }
        })
        .AddTo(ears);
    engine.Bus()
        .Receive<FireMessage>()
        .Subscribe([&](const FireMessage& m) {
            if (m.type == FireMessage::Type::DECREASE_FIRE && SenderCarries<Obstacle>(m) && !SenderCarries<GapObstacle>(m))
                ++result.hits;
            if (m.type == FireMessage::Type::FIRE_EXTINGUISHED && !won) {
                won = false;
                decidedAt = engine.Time().time;
            }
        })
        .AddTo(ears);

    Autopilot pilot(setup.pilot);
    const long frames = host.StepsIn(setup.maxSeconds);
    // A little of what follows the decision is played too, so the trace shows it.
    constexpr double kTail = 1.0;
    long played = 0;
    std::optional<double> endReached;
    while (played < frames) {
        // The pilot acts before the step so that the coming frame sees its pointer, and is given
        // the time one dt ahead.
        pilot.BeforeFrame(engine, host.Pointer(), engine.Time().time + static_cast<double>(setup.dt));
        if (!host.Step()) {
            result.error = host.Error();
            return result;
        }
        ++played;
        pilot.AfterFrame(engine);
        const double now = engine.Time().time;
        if (decidedAt && now - *decidedAt >= kTail) break;
        // The track's end counts only after the start, with no finish begun and no decision made.
        // A decision that arrives during the tail still sets the outcome, because won is tested
        // first below.
        if (!won && !finishReached && startedAt && !endReached && AtTrackEnd(engine.ActiveScene())) endReached = now;
        if (endReached && now - *endReached >= kTail) break;
    }
    host.EndRun();

    // Coins stay in the scene once taken (only their look goes), so both counts are read
    // at the end.
    for (const Coins* coin : engine.ActiveScene().FindAllOfType<Coins>(true)) {
        ++result.coinsPlaced;
        if (coin->IsActivated()) ++result.coinsTaken;
    }
    result.stats = pilot.GetStats();
    result.script = pilot.Script();
    result.ranSeconds = static_cast<float>(static_cast<double>(played) * static_cast<double>(setup.dt));
    const double start = startedAt.value_or(0);
    if (won) result.outcome = *won ? LevelRunResult::Outcome::Won : LevelRunResult::Outcome::Lost;
    else if (endReached) result.outcome = LevelRunResult::Outcome::NoFinish;
    else result.outcome = LevelRunResult::Outcome::TimedOut;
    // With a start at 2 s, the finish reached at 41.5 s and the decision at 47 s, the level lasts
    // 39.5 s: what plays after the finish is reached is left out.
    const double end = finishReached ? *finishReached : endReached ? *endReached : decidedAt.value_or(engine.Time().time);
    result.levelSeconds = static_cast<float>(end - start);
    return result;
}

} // namespace emberlane
