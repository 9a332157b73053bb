#pragma once
// A fresh engine per test: memory backends that record what they were asked, manual
// input, a fixed frame step, and helpers to load a scene from JSON text.
#include "engine/Engine.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Haptics.hpp"
#include "engine/platform/Input.hpp"
#include "engine/platform/InputScript.hpp"
#include "engine/platform/Log.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/UiPointer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace ember::test {

// Manual input until a test hands it a script.
class SwitchableInput final : public InputSource {
public:
    ManualInput manual;
    std::unique_ptr<ScriptedInput> script;
    void Sample(double t) override { script ? script->Sample(t) : manual.Sample(t); }
    const PointerState& Pointer() const override { return script ? script->Pointer() : manual.Pointer(); }
    bool KeyDown(Key k) const override { return script ? script->KeyDown(k) : manual.KeyDown(k); }
};

class TestEngine {
public:
    explicit TestEngine(uint64_t seed = 1, std::string assetRoot = EMBERLANE_ASSETS)
        : assetRoot_(std::move(assetRoot)),
          engine_(EngineServices{settings, log, analytics, haptics, switchable_}, seed) {
        // Buttons in test scenes take taps the way they do in the game.
        engine_.SetPostInputHook([this] { ProcessUiPointer(engine_.ActiveScene(), engine_.Input().Pointer()); });
    }

    // Plays an input script (the runner's format) from now on.
    void UseScript(const std::string& text) {
        switchable_.script = std::make_unique<ScriptedInput>(ParseInputScript(text, "script"));
    }

    Engine& Get() { return engine_; }
    ember::Scene& Scene() { return engine_.ActiveScene(); }

    // Steps `count` frames of `dt` seconds.
    void Frames(int count, float dt = 0.02f) {
        for (int i = 0; i < count; ++i) engine_.Frame(dt);
    }
    // Steps until at least `seconds` of game time have passed.
    void Run(float seconds, float dt = 0.02f) {
        const int n = static_cast<int>(std::ceil(seconds / dt - 1e-4f));
        Frames(n, dt);
    }

    // Replaces the scene with one built from JSON text; fails the test on a load error.
    void LoadScene(const std::string& json, const std::string& label = "test.json") {
        SceneLoader loader(engine_.ActiveScene(), assetRoot_);
        LoadedScene loaded = loader.LoadText(json, label);
        engine_.ActiveScene().Replace(std::move(loaded.objects), loaded.name, 1, loaded.look);
    }
    // The error a scene text is rejected with, or "" when it loads.
    std::string LoadError(const std::string& json, const std::string& label = "test.json") {
        try {
            SceneLoader loader(engine_.ActiveScene(), assetRoot_);
            (void)loader.LoadText(json, label);
        } catch (const SceneError& e) {
            return e.what();
        }
        return {};
    }

    template <class T>
    T& Find(std::string_view path) {
        GameObject* o = engine_.ActiveScene().Find(path);
        if (!o) throw std::runtime_error("no object " + std::string(path));
        T* c = o->GetComponent<T>();
        if (!c) throw std::runtime_error("no component on " + std::string(path));
        return *c;
    }
    GameObject& Object(std::string_view path) {
        GameObject* o = engine_.ActiveScene().Find(path);
        if (!o) throw std::runtime_error("no object " + std::string(path));
        return *o;
    }

    MemorySettingsStore settings;
    MemoryLog log;
    RecordingAnalytics analytics;
    RecordingHaptics haptics;

private:
    SwitchableInput switchable_;

public:
    ManualInput& input = switchable_.manual;

private:
    std::string assetRoot_;
    Engine engine_;
};

} // namespace ember::test
