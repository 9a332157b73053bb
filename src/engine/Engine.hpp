#pragma once
// The engine context: the loaded scene, the bus, the routine runner, frame streams,
// trigger detection, the build list and the platform services, plus the frame loop
// that drives them in a fixed order:
//   starts, input sample, trigger detection, updates (component updates, every-frame
//   streams, routine steps), late updates (late streams), [render], end of frame
//   (pending destroys, pending scene load).
// Components reach it through Engine::Current(); there is one per process at a time
// (tests make a fresh one per case).
#include "engine/audio/AudioSystem.hpp"
#include "engine/math/Random.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Haptics.hpp"
#include "engine/platform/Input.hpp"
#include "engine/platform/Log.hpp"
#include "engine/platform/SettingsStore.hpp"
#include "engine/platform/Time.hpp"
#include "engine/reactive/MessageBus.hpp"
#include "engine/reactive/Signal.hpp"
#include "engine/reactive/Stream.hpp"
#include "engine/routines/RoutineScheduler.hpp"
#include "engine/scene/BuildList.hpp"
#include "engine/scene/Scene.hpp"

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ember {

struct ScreenSize {
    float width = 1080;
    float height = 1920;
};

struct EngineServices {
    SettingsStore& settings;
    Log& log;
    Analytics& analytics;
    Haptics& haptics;
    InputSource& input;
};

class Engine {
public:
    Engine(EngineServices services, uint64_t seed);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Inline: components ask for it many times a frame.
    static Engine& Current() {
        assert(current_ && "no engine is running");
        return *current_;
    }
    static bool HasCurrent() { return current_ != nullptr; }

    // One frame of dt seconds of game time. While paused a frame plays no game time: it
    // samples the input and hands it to the UI (so a pause screen can be tapped away),
    // renders and ends, and nothing else runs; the frame counter still counts.
    void Frame(float dt);
    void SetPaused(bool paused) { paused_ = paused; }
    bool Paused() const { return paused_; }
    // Called between the late phase and the end of the frame (the renderer hangs here).
    void SetRenderHook(std::function<void()> hook) { renderHook_ = std::move(hook); }
    // Called right after the input sample (the UI's pointer handling hangs here).
    void SetPostInputHook(std::function<void()> hook) { postInputHook_ = std::move(hook); }

    MessageBus& Bus() { return bus_; }
    RoutineScheduler& Routines() { return routines_; }
    Physics& GetPhysics() { return physics_; }
    Scene& ActiveScene() { return scene_; }
    Random& Rng() { return random_; }
    // Sounds and music; the front end renders the mix between frames, never inside one.
    audio::AudioSystem& Audio() { return audio_; }
    // Every button click, after its operation ran (the click sound listens here).
    Stream<> ButtonClicks() { return Stream<>(buttonClicks_); }
    void NoteButtonClick() { buttonClicks_.Emit(); }
    const FrameTime& Time() const { return time_; }
    void SetFixedDeltaTime(float step) { time_.fixedDeltaTime = step; }

    SettingsStore& Settings() { return services_.settings; }
    Log& GetLog() { return services_.log; }
    Analytics& GetAnalytics() { return services_.analytics; }
    Haptics& GetHaptics() { return services_.haptics; }
    InputSource& Input() { return services_.input; }

    ScreenSize Screen() const { return screen_; }
    void SetScreen(ScreenSize s) { screen_ = s; }

    Stream<> EveryUpdate() { return Stream<>(everyUpdate_); }
    Stream<> EveryLateUpdate() { return Stream<>(everyLateUpdate_); }

    // Scenes by build index. A load asked for during a frame happens at its end;
    // LoadSceneNow is for start-up and tests. A scene file that fails to load leaves
    // the current scene in place, logs the reason and is kept in LastLoadError().
    void SetBuildList(BuildList list) { buildList_ = std::move(list); }
    const BuildList& GetBuildList() const { return buildList_; }
    // A scene loaded from a file outside the build list has index -1; loading -1 again
    // reloads that file (a restart in a scene opened for testing).
    // Asked for while a frame or a load is under way (from a component's handler), the
    // two calls below read and check the file at once, so they still answer false for
    // a bad one, but put the scene in place at the end of the frame: the objects whose
    // handlers are running must not be freed under them. The last request wins.
    void LoadScene(int buildIndex);
    bool LoadSceneNow(int buildIndex);
    bool LoadSceneFile(const std::string& path, int buildIndex = -1);
    const std::optional<std::string>& LastLoadError() const { return lastLoadError_; }
    // Heard after every successful scene load (the trace records it).
    void SetSceneLoadObserver(std::function<void(const Scene&)> fn) { sceneLoadObserver_ = std::move(fn); }
    // Scenes put in place so far: a runner tells a frame of a fresh scene by it.
    uint64_t SceneLoads() const { return sceneLoads_; }

private:
    struct StagedLoad;
    void PutInPlace(StagedLoad& load);
    void PausedFrame(float dt);

    EngineServices services_;
    MessageBus bus_;
    RoutineScheduler routines_;
    Signal<> everyUpdate_;
    Signal<> everyLateUpdate_;
    Signal<> buttonClicks_;
    Physics physics_;
    Random random_;
    audio::AudioSystem audio_;
    FrameTime time_{};
    ScreenSize screen_{};
    BuildList buildList_;
    std::optional<int> pendingLoad_;
    std::unique_ptr<StagedLoad> stagedLoad_; // read during a frame, put in place at its end
    int busy_ = 0;                           // inside a frame or a scene replacement
    bool paused_ = false;
    double pausedTime_ = 0; // game time not played while paused, for the input's clock
    std::optional<std::string> lastLoadError_;
    std::string loadedFile_; // the file of the scene loaded last
    uint64_t sceneLoads_ = 0;
    std::function<void()> renderHook_;
    std::function<void()> postInputHook_;
    std::function<void(const Scene&)> sceneLoadObserver_;
    Engine* previous_ = nullptr;
    static inline Engine* current_ = nullptr;
    // Declared last: destroyed first, so components end their subscriptions while the
    // bus, runner and streams still exist.
    Scene scene_;
};

// Shorthands for component code.
inline MessageBus& Bus() { return Engine::Current().Bus(); }
inline const FrameTime& Time() { return Engine::Current().Time(); }
inline Log& GameLog() { return Engine::Current().GetLog(); }

} // namespace ember
