/*
 * Runs the frame loop and decides when a new scene may replace the current one. Frame plays one
 * tick in a fixed order, or hands over to PausedFrame. A scene swap frees the objects whose
 * handlers may be running, so busy_ counts the frames and replacements under way. While it is
 * above zero, LoadSceneFile only stages the scene it has read, and Frame puts it in place once the
 * count has dropped.
 */
#include "engine/Engine.hpp"

#include "engine/scene/SceneLoader.hpp"

#include <cassert>

namespace ember {

// previous_ takes the old current_ before the body overwrites it, so engines nest and must be
// destroyed in reverse order of creation.
Engine::Engine(EngineServices services, uint64_t seed) : services_(services), random_(seed), audio_(seed), previous_(current_) {
    current_ = this;
}

struct Engine::StagedLoad {
    LoadedScene scene;
    std::string path;
    int buildIndex = -1;
};

Engine::~Engine() {
    // Components first (they end their subscriptions and routines), then everything else.
    ++busy_;
    scene_.Replace({}, {}, -1, {});
    // With busy_ raised, a load requested during the teardown above was only staged; it is dropped
    // here.
    stagedLoad_.reset();
    routines_.EndAll();
    current_ = previous_;
}

// paused_ is read only on entry, so a pause set midway lets the rest of this frame play.
void Engine::Frame(float dt) {
    if (paused_) {
        PausedFrame(dt);
        return;
    }
    ++busy_;
    time_.deltaTime = dt;
    time_.time += static_cast<double>(dt);
    ++time_.frame;
    routines_.BeginFrame(time_.frame, time_.time);

    scene_.RunStarts();
    // After 10 s of play and 3 s of pause, the input is sampled at 13 s.
    services_.input.Sample(time_.time + pausedTime_);
    if (postInputHook_) postInputHook_();
    physics_.Step();

    scene_.RunUpdates();
    everyUpdate_.Emit();
    routines_.Step(time_.frame, time_.time);

    scene_.RunLateUpdates();
    everyLateUpdate_.Emit();

    if (renderHook_) renderHook_();

    scene_.FlushDestroyed();
    // Must come before the loads below, or LoadSceneNow would stage its scene for another frame.
    --busy_;
    if (stagedLoad_) {
        // Moved out first, so a load requested during PutInPlace can fill stagedLoad_ without
        // freeing this one.
        auto load = std::move(stagedLoad_);
        PutInPlace(*load);
    } else if (pendingLoad_) {
        const int index = *pendingLoad_;
        pendingLoad_.reset();
        LoadSceneNow(index);
    }
}

// Staged and pending loads are not looked at here; they wait for the end of an unpaused frame.
void Engine::PausedFrame(float dt) {
    ++busy_;
    time_.deltaTime = 0;
    ++time_.frame;
    // The input's clock runs on through a pause (a script's taps keep their times
    // since the run began); game time stands still.
    pausedTime_ += static_cast<double>(dt);
    services_.input.Sample(time_.time + pausedTime_);
    if (postInputHook_) postInputHook_();
    if (renderHook_) renderHook_();
    scene_.FlushDestroyed();
    --busy_;
}

// The index is checked only when the load runs. Clearing the staged scene makes the later request
// win.
void Engine::LoadScene(int buildIndex) {
    pendingLoad_ = buildIndex;
    stagedLoad_.reset();
}

bool Engine::LoadSceneNow(int buildIndex) {
    if (buildIndex == -1 && scene_.BuildIndex() == -1 && !loadedFile_.empty()) return LoadSceneFile(loadedFile_, -1);
    if (!buildList_.Has(buildIndex)) {
        lastLoadError_ = "build index " + std::to_string(buildIndex) + " has no scene (the build list " +
                         buildList_.DescribeIndexes() + ")";
        services_.log.Error(*lastLoadError_);
        return false;
    }
    return LoadSceneFile(buildList_.PathOf(buildIndex), buildIndex);
}

bool Engine::LoadSceneFile(const std::string& path, int buildIndex) {
    const std::string root = buildList_.AssetRoot().empty() ? std::string(".") : buildList_.AssetRoot();
    SceneLoader loader(scene_, root);
    LoadedScene loaded;
    try {
        loaded = loader.LoadFile(path);
    } catch (const SceneError& e) {
        lastLoadError_ = e.what();
        services_.log.Error(e.what());
        return false;
    }
    lastLoadError_.reset();
    auto load = std::make_unique<StagedLoad>(StagedLoad{std::move(loaded), path, buildIndex});
    if (busy_ > 0) {
        stagedLoad_ = std::move(load);
        pendingLoad_.reset();
        return true;
    }
    PutInPlace(*load);
    return true;
}

void Engine::PutInPlace(StagedLoad& load) {
    loadedFile_ = load.path;
    // A pause belongs to the scene that asked for it.
    paused_ = false;
    // Makes loads requested during the replacement or by the observer stage themselves rather than
    // replace the scene recursively.
    ++busy_;
    scene_.Replace(std::move(load.scene.objects), load.scene.name, load.buildIndex, load.scene.look);
    ++sceneLoads_;
    if (sceneLoadObserver_) sceneLoadObserver_(scene_);
    --busy_;
}

// Gives back an empty Subscription, with nothing started, unless the component is alive and its
// object active in the hierarchy.
Subscription Component::StartRoutine(Routine routine, BoundTo bound) {
    if (!IsAlive() || !object_ || !object_->ActiveInHierarchy()) return {};
    // In the bag before the first step: that step may deactivate or destroy this very
    // component, and nothing may be written here after it.
    return Engine::Current().Routines().Start(std::move(routine), std::move(bound), routines_);
}

} // namespace ember
