// `emberlane play`: the game in a GLFW window with an OpenGL ES 3 context. The mouse
// is the primary pointer, the keyboard gives the keys the game reads, and the game
// runs in fixed steps inside the display's own rate.
#include "app/core/DataFolder.hpp"
#include "app/core/GameSessionHost.hpp"
#include "app/desktop/PlayOptions.hpp"
#include "app/desktop/PngWriter.hpp"
#include "app/openal/OpenAlOutput.hpp"
#include "app/replay/ReplayFile.hpp"
#include "engine/platform/FileSettingsStore.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "game/audio/SoundSwitch.hpp"
#include "game/settings/PlayerOptions.hpp"
#include "render/FramePacer.hpp"
#include "render/HudFont.hpp"
#include "render/gl/Renderer.hpp"
#include "render/gl/Screenshot.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace emberlane {

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "emberlane play: %s\n", message.c_str());
    return 2;
}

// Progress events go nowhere on the desktop; the log shows them for a developer.
class LoggedAnalytics final : public ember::Analytics {
public:
    explicit LoggedAnalytics(ember::Log& log) : log_(log) {}

protected:
    void Send(const ember::AnalyticsEvent& e) override {
        if (e.kind == ember::AnalyticsEvent::Kind::Progression)
            log_.Info("analytics: " + std::string(ember::ToString(e.status)) + " " + e.name1 +
                      (e.name2 ? " " + *e.name2 : std::string()));
    }

private:
    ember::Log& log_;
};

// Window events, turned into the engine's pointer and keys. A swipe from an arrow key
// is spread over three simulation steps (press, move, release), as a finger would.
struct WindowInput {
    ember::ManualInput* manual = nullptr; // null while a script drives the game
    int windowWidth = 1, windowHeight = 1;
    bool mouseDown = false;
    bool toggleSound = false;   // M: sound and music off or on
    std::deque<int> swipeSteps; // pending synthetic swipe: +1/-1 then 0 for the release

    ember::Vec2 Viewport(double cx, double cy) const {
        // Window y runs down from the top; the engine's viewport y runs up.
        return {static_cast<float>(cx / std::max(windowWidth, 1)), 1.0f - static_cast<float>(cy / std::max(windowHeight, 1))};
    }

    // Called before each simulation step.
    void FeedStep() {
        if (!manual || swipeSteps.empty()) return;
        const int s = swipeSteps.front();
        swipeSteps.pop_front();
        if (s == 2) manual->Press(0.5f, 0.5f);
        else if (s != 0) manual->Move(0.5f + 0.3f * static_cast<float>(s), 0.5f);
        else manual->Release();
    }
};

WindowInput* InputOf(GLFWwindow* w) { return static_cast<WindowInput*>(glfwGetWindowUserPointer(w)); }

void OnMouseButton(GLFWwindow* w, int button, int action, int) {
    WindowInput* in = InputOf(w);
    if (!in->manual || button != GLFW_MOUSE_BUTTON_LEFT) return;
    double cx = 0, cy = 0;
    glfwGetCursorPos(w, &cx, &cy);
    const ember::Vec2 p = in->Viewport(cx, cy);
    if (action == GLFW_PRESS) {
        in->mouseDown = true;
        in->manual->Press(p.x, p.y);
    } else if (action == GLFW_RELEASE && in->mouseDown) {
        in->mouseDown = false;
        in->manual->Move(p.x, p.y);
        in->manual->Release();
    }
}

void OnCursor(GLFWwindow* w, double cx, double cy) {
    WindowInput* in = InputOf(w);
    if (!in->manual || !in->mouseDown) return;
    const ember::Vec2 p = in->Viewport(cx, cy);
    in->manual->Move(p.x, p.y);
}

void OnKey(GLFWwindow* w, int key, int, int action, int) {
    WindowInput* in = InputOf(w);
    if (action == GLFW_PRESS && key == GLFW_KEY_M) {
        in->toggleSound = true;
        return;
    }
    if (action != GLFW_PRESS || !in->manual) return;
    std::optional<ember::Key> k;
    switch (key) {
    case GLFW_KEY_N: k = ember::Key::N; break;
    case GLFW_KEY_SPACE: k = ember::Key::Space; break;
    case GLFW_KEY_ESCAPE: k = ember::Key::Escape; break;
    case GLFW_KEY_LEFT: k = ember::Key::Left; break;
    case GLFW_KEY_RIGHT: k = ember::Key::Right; break;
    case GLFW_KEY_ENTER: k = ember::Key::Enter; break;
    default: break;
    }
    if (!k) return;
    in->manual->PressKey(*k);
    if ((*k == ember::Key::Left || *k == ember::Key::Right) && !in->mouseDown && in->swipeSteps.empty()) {
        const int dir = *k == ember::Key::Left ? -1 : 1;
        in->swipeSteps = {2, dir, 0};
    }
}

void OnWindowSize(GLFWwindow* w, int width, int height) {
    WindowInput* in = InputOf(w);
    in->windowWidth = width;
    in->windowHeight = height;
}

struct GlfwSession {
    GlfwSession() { ok = glfwInit() == GLFW_TRUE; }
    ~GlfwSession() {
        if (ok) glfwTerminate();
    }
    bool ok = false;
};

std::string GlfwError() {
    const char* description = nullptr;
    glfwGetError(&description);
    return description ? description : "unknown GLFW error";
}

} // namespace

int RunPlay(const std::vector<std::string>& args, const std::string& defaultAssets) {
    PlayOptions o;
    try {
        o = ParsePlayOptions(args, defaultAssets);
    } catch (const std::invalid_argument& e) {
        return Fail(e.what());
    }
    if (o.help) {
        std::fputs(PlayHelp(), stdout);
        return 0;
    }

    SessionSetup setup;
    setup.assets = o.assets;
    setup.scene = o.scene;
    setup.startIndex = o.startIndex;
    setup.seed = o.seed ? *o.seed : std::random_device{}();
    setup.dt = o.dt;
    if (auto problem = LoadRunInput(setup, o.replay, o.input)) return Fail(*problem);
    setup.record = !o.replay;

    GameSessionHost host;
    ember::Log& log = host.GetLog();
    log.AddSink(ember::Log::StderrSink());
    const std::filesystem::path folder = UserDataFolder(o.dataDir);
    // The game still plays without a place to save; the player hears so at once,
    // not after a level's progress was lost.
    const auto problem = DataFolderProblem(folder);
    if (problem) log.Error("Progress will not be saved: " + *problem);
    // Without a folder there is nothing to read either; a folder that refuses writes
    // may still hold the progress to play on from.
    std::error_code ec;
    const bool noFolder = problem && !std::filesystem::is_directory(folder, ec);
    LoggedAnalytics analytics(log);
    ember::SilentHaptics haptics; // the desktop has no vibrator
    const auto settings = [&](ember::Log& l) -> std::unique_ptr<ember::SettingsStore> {
        if (noFolder) return std::make_unique<ember::MemorySettingsStore>();
        return std::make_unique<ember::FileSettingsStore>(folder / kSettingsFileName, l);
    };

    GlfwSession glfw;
    if (!glfw.ok) return Fail("cannot start GLFW: " + GlfwError());
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_SAMPLES, 4);
    // Unless asked for a size, the window fits the screen it opens on (a laptop's 720
    // pixels high screen has no room for 960).
    WindowSize size{o.width, o.height};
    if (!o.sizeGiven) {
        int wx = 0, wy = 0, ww = 0, wh = 0;
        if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) glfwGetMonitorWorkarea(monitor, &wx, &wy, &ww, &wh);
        size = FitWindow(o.width, o.height, ww, wh);
    }
    GLFWwindow* window = glfwCreateWindow(size.width, size.height, "Emberlane", nullptr, nullptr);
    if (!window) {
        // Some X servers offer no multisampled configs.
        glfwWindowHint(GLFW_SAMPLES, 0);
        window = glfwCreateWindow(size.width, size.height, "Emberlane", nullptr, nullptr);
    }
    if (!window) return Fail("cannot open an OpenGL ES 3.0 window: " + GlfwError());
    glfwMakeContextCurrent(window);
    glfwSwapInterval(o.frames ? 0 : 1);

    WindowInput windowInput;
    windowInput.manual = o.input || o.replay ? nullptr : &host.Pointer();
    glfwGetWindowSize(window, &windowInput.windowWidth, &windowInput.windowHeight);
    glfwSetWindowUserPointer(window, &windowInput);
    glfwSetMouseButtonCallback(window, OnMouseButton);
    glfwSetCursorPosCallback(window, OnCursor);
    glfwSetKeyCallback(window, OnKey);
    glfwSetWindowSizeCallback(window, OnWindowSize);

    int status = 0;
    {
        std::string error;
        auto font = render::LoadHudFont(o.assets, defaultAssets, &error);
        if (!font) return Fail(error);
        render::Renderer renderer;
        if (!renderer.Init(std::move(*font), &error)) return Fail("renderer: " + error);

        int fbw = 0, fbh = 0;
        glfwGetFramebufferSize(window, &fbw, &fbh);
        setup.screen = {static_cast<float>(fbw), static_cast<float>(fbh)};
        if (!host.Open(std::move(setup), {settings, analytics, haptics})) return Fail(host.Error());
        ember::Engine& engine = host.Engine();
        // The sounds not played yet render a little after each step's mix (about a
        // millisecond's worth), so a first play has nothing left to wait for.
        engine.Audio().SetRenderAhead(8192);
        // Without a device the game plays the same, silent.
        OpenAlOutput sound;
        if (std::string why; sound.Open(why))
            engine.Audio().SetOutput([&sound](const int16_t* frames, std::size_t n) { sound.Submit(frames, n); });
        else
            log.Info("Sound: " + why + ", playing silent");

        render::FramePacer pacer(o.dt);
        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        long frame = 0;
        double submitTotal = 0, gatherTotal = 0, submitWorst = 0;
        render::RenderStats lastStats;
        renderer.SetFinishEachFrame(o.stats);
        while (!glfwWindowShouldClose(window)) {
            glfwPollEvents();
            if (windowInput.toggleSound) {
                windowInput.toggleSound = false;
                log.Info(ToggleSoundAndMusic(host.Settings()) ? "Sound and music on" : "Sound and music off");
            }
            const auto now = Clock::now();
            const double real = std::chrono::duration<double>(now - last).count();
            last = now;
            // A fixed number of frames means a reproducible run: one step per frame.
            const int steps = o.frames ? 1 : pacer.Advance(real);
            glfwGetFramebufferSize(window, &fbw, &fbh);
            if (fbw > 0 && fbh > 0) host.SetScreen({static_cast<float>(fbw), static_cast<float>(fbh)});
            for (int s = 0; s < steps && !host.ReplayFinished(); ++s) {
                windowInput.FeedStep();
                // A scene that fails to load is logged and the one in place plays on.
                (void)host.Step();
            }
            renderer.SetColourMarks(IsOn(host.Settings(), PlayerOption::ColourMarks));
            if (fbw > 0 && fbh > 0) renderer.Render(engine.ActiveScene(), fbw, fbh);
            lastStats = renderer.Stats();
            submitTotal += lastStats.submitMs;
            gatherTotal += lastStats.gatherMs;
            submitWorst = std::max(submitWorst, lastStats.submitMs + lastStats.gatherMs);
            ++frame;
            const bool lastFrame = o.frames && frame >= *o.frames;
            if (lastFrame && o.screenshot) {
                if (const std::string written = WritePng(*o.screenshot, render::ReadFramebuffer(fbw, fbh)); !written.empty())
                    status = Fail("--screenshot: " + written);
            }
            glfwSwapBuffers(window);
            if (lastFrame) break;
        }
        if (o.screenshot && !o.frames) {
            // Without --frames the picture is of the frame the window closed on.
            if (const std::string written = WritePng(*o.screenshot, render::ReadFramebuffer(fbw, fbh)); !written.empty())
                status = Fail("--screenshot: " + written);
        }
        host.Settings().Flush();
        // The run as a replay, to watch again or send with a bug report.
        if (const auto replay = host.Recording(); replay && (o.record || !noFolder)) {
            const std::string path = o.record ? *o.record : (folder / "last-run.emberreplay").string();
            if (const auto failed = SaveReplayFile(path, *replay)) log.Error("Replay not saved: " + *failed);
            else log.Info("Replay of this run: " + path + " (emberlane play --replay " + path + ")");
        }
        if (o.stats && frame > 0) {
            std::printf("frames %ld, framebuffer %dx%d\n", frame, fbw, fbh);
            std::printf("last frame: %u draw calls, %u mesh instances, %u triangles, %u glows, %u particles, %u flames, "
                        "%u colour marks, %u UI quads\n",
                        lastStats.drawCalls, lastStats.meshInstances, lastStats.triangles, lastStats.glows,
                        lastStats.particles, lastStats.flames, lastStats.marks, lastStats.uiQuads);
            std::printf("renderer per frame: gather %.3f ms, submit+GPU %.3f ms (mean), worst %.3f ms\n",
                        gatherTotal / static_cast<double>(frame), submitTotal / static_cast<double>(frame), submitWorst);
        }
    }
    glfwDestroyWindow(window);
    return status;
}

} // namespace emberlane
