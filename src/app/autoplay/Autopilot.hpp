#pragma once
// A player for the headless runner. Before each frame it looks at the scene as a
// player sees it (where the flame is, what stands on which lane ahead, the colours of
// the lanterns) and moves the pointer as a finger would: a tap to start, horizontal
// swipes, taps in the finish mini-game. It never calls into the game's components;
// its only way in is the pointer, so what it played can be written out as an input
// script and replayed.
//
// It plays like a person: it decides about an object at least `reaction` seconds
// before reaching it, leaves at least `swipeGap` seconds between two swipes, and taps
// the mini-game no faster than one tap every `tapGap` seconds.
#include "app/autoplay/TrackMap.hpp"
#include "engine/Engine.hpp"
#include "engine/platform/Input.hpp"
#include "engine/reactive/SubscriptionBag.hpp"

#include <limits>
#include <optional>
#include <string>

namespace emberlane {

class FireKeeper;

class Autopilot {
public:
    struct Options {
        bool swipes = true; // false: taps to start (and plays the finish) but never swipes
        bool ownSwipes = true; // false: swipes only the way a tutorial prompt asks
        double reaction = 0.35;
        double swipeGap = 0.25;
        double tapGap = 0.2;
        double startDelay = 0.5;
    };
    struct Stats {
        bool started = false;
        float lowestFire = 1;
        // The shortest time, over the swipes made to get out of harm's way, between the
        // moment the swipe became necessary (the flame had passed the last thing that
        // held it in its lane) and the last moment it still carried the flame clear.
        float tightestWindow = std::numeric_limits<float>::infinity();
        int swipes = 0;
        int taps = 0;
        // Rage mode along the run: how often it began, and for how many seconds of game
        // time it ran in all (until the finish decided the level).
        int rages = 0;
        float rageSeconds = 0;
        float highestFire = 0;
    };

    explicit Autopilot(Options options) : options_(options) {}

    // Feeds the pointer for the frame about to run at game time `frameTime`.
    void BeforeFrame(ember::Engine& engine, ember::ManualInput& pointer, double frameTime);
    // Reads what the frame did (the fire value for the report).
    void AfterFrame(ember::Engine& engine);

    const Stats& GetStats() const { return stats_; }
    // The input script of everything it did, in the runner's format.
    const std::string& Script() const { return script_; }

private:
    enum class Gesture { None, SwipePressed, SwipeMoved, TapPressed };

    void Press(ember::ManualInput& pointer, double t, float x, float y);
    void Move(ember::ManualInput& pointer, double t, float x, float y);
    void Release(ember::ManualInput& pointer, double t);
    void Tap(ember::ManualInput& pointer, double t, float y);
    void Swipe(ember::ManualInput& pointer, double t, int direction);

    void Listen(ember::Engine& engine);
    bool PlanSwipe(ember::Engine& engine, double t, int* direction);
    void PlayFinish(ember::Engine& engine, ember::ManualInput& pointer, double t);
    void TrackWindow(int lane, int target, float flame, float speed, float rowBegin, const FireKeeper* keeper);

    Options options_;
    Stats stats_;
    std::string script_;
    std::optional<TrackMap> map_;
    const ember::Scene* mapScene_ = nullptr;
    std::string mapSceneName_;
    Gesture gesture_ = Gesture::None;
    int swipeDirection_ = 0;
    double lastSwipe_ = -1e9;
    double lastTap_ = -1e9;
    float baseSpeed_ = 0;    // the run speed when the autopilot first planned
    double promptSeen_ = -1; // when the tutorial prompt was first seen, -1 when none
    bool listening_ = false;
    bool finishStarted_ = false; // the flame has flown to the finish lantern
    bool finishDecided_ = false;
    bool raging_ = false;
    ember::SubscriptionBag ears_;
};

} // namespace emberlane
