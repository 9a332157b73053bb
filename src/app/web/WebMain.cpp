// The browser front end: the game on a WebGL2 canvas, touch as the primary pointer,
// settings in localStorage, haptics through navigator.vibrate and the run's trace
// handed to the page. The page's script (web/shell/shell.js) passes the URL's options
// as arguments:
//   --seed N --script TEXT --dt S --seconds S --replay   a reproducible run: the input
//        script instead of touches, settings in memory, fixed steps as fast as the
//        page allows for S seconds of game time, the screen the headless runner assumes
//   --replay-data TEXT [--replay] [--from N] [--speed S]  a recorded run (a replay's
//        text, docs/replay-format.md): its start, settings, screen, safe area and
//        input; with --replay as fast as the page allows, else watched in real time
//        (S times as fast), skipping unshown to frame N
//   --scene FILE --assets DIR --start N                  what to run (default: the build
//        list's transfer scene from /assets)
//   --log                                                the game's log lines on the console
//        too (errors always go there)
//   --sound 0|1 --music 0|1                              the player's sound and music
//        switches, kept in the settings (M toggles both while playing)
//   --watch PATH[:what,...]                              trace records of what the player
//        sees of a named object, as `emberlane sim --watch` writes them (repeatable)
//   --lockstep                                           a measuring mode: every display
//        frame runs exactly one fixed step, however late the display is, so each frame's
//        work is one step and one draw (game time then runs at the display's pace, not
//        the clock's; input scripts and replays go by game time and play the same; a
//        watched replay still skips unshown to its --from frame)
#include "app/core/CommandLine.hpp"
#include "app/core/GameSessionHost.hpp"
#include "app/core/TraceWatch.hpp"
#include "app/openal/OpenAlOutput.hpp"
#include "app/web/JsTraceStream.hpp"
#include "app/web/LocalStorageSettingsStore.hpp"
#include "app/web/WebHaptics.hpp"
#include "app/replay/ReplayFile.hpp"
#include "engine/platform/InputScript.hpp"
#include "engine/platform/MemorySettingsStore.hpp"
#include "game/settings/PlayerOptions.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/audio/SoundSwitch.hpp"
#include "game/ui/PauseMenu.hpp"
#include "render/FramePacer.hpp"
#include "render/HudFont.hpp"
#include "render/gl/Renderer.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace emberlane {

namespace {

// clang-format off
EM_JS(void, emberlane_report, (const char* kind, const char* text), {
    if (typeof Module.onReport === "function") Module.onReport(UTF8ToString(kind), UTF8ToString(text));
});
// The Web Audio state behind an OpenAL context: "running", "suspended" or "closed".
EM_JS(int, emberlane_audio_context_running, (int context), {
    const c = AL.contexts[context];
    if (!c) return -1;
    return c.audioCtx.state === "running" ? 1 : 0;
});
// The canvas's size in pixels, read off the element the page gave the module: a look-up
// by selector each frame costs a query of the document.
EM_JS(void, emberlane_canvas_size, (int* width, int* height), {
    HEAP32[width >> 2] = Module.canvas.width;
    HEAP32[height >> 2] = Module.canvas.height;
});
// clang-format on

struct WebOptions {
    uint64_t seed = 1;
    bool seedGiven = false;
    std::optional<std::string> script;
    float dt = 1.0f / 50.0f;
    float seconds = 10.0f;
    bool replay = false;
    std::optional<std::string> scene;
    std::string assets = "/assets";
    int startIndex = 0;
    bool log = false;
    std::optional<bool> sound, music;
    float screenWidth = 1080, screenHeight = 1920;
    std::optional<std::string> replayData;
    long from = 0;
    float speed = 1;
    std::vector<WatchSpec> watches;
    bool lockstep = false;
    // Any run that must give the trace another machine gives: no device reaches it.
    bool Reproducible() const { return replay || replayData.has_value(); }
};

// Unknown or malformed options are reported and skipped: the page still plays.
WebOptions ParseOptions(int argc, char** argv) {
    WebOptions o;
    OptionReader r(std::vector<std::string>(argv + 1, argv + argc), "the page", {"--watch"});
    for (bool more = true; more;) {
        try {
            if (!(more = r.Next())) break;
            if (r.Is("--seed")) {
                o.seed = r.Whole<uint64_t>(0, UINT64_MAX);
                o.seedGiven = true;
            } else if (ReadRunOption(r, o)) {
            } else if (r.Is("--replay")) o.replay = true;
            else if (r.Is("--log")) o.log = true;
            else if (r.Is("--lockstep")) o.lockstep = true;
            else if (r.Is("--sound")) o.sound = r.Whole<int>(0, 1) == 1;
            else if (r.Is("--music")) o.music = r.Whole<int>(0, 1) == 1;
            else if (r.Is("--script")) o.script = r.Value();
            else if (r.Is("--replay-data")) o.replayData = r.Value();
            else if (r.Is("--from")) o.from = r.Whole<long>(0, 100'000'000);
            else if (r.Is("--speed")) o.speed = r.Number(0.25f, 8.0f);
            else if (r.Is("--watch")) o.watches.push_back(ParseWatch(r.Value()));
            else if (r.Is("--dt")) o.dt = r.Number(0.0001f, 1.0f);
            else if (r.Is("--seconds")) o.seconds = r.Number(0, 36000);
            else r.Unknown();
        } catch (const std::invalid_argument& e) {
            emberlane_report("error", e.what());
        }
    }
    return o;
}

struct WebApp {
    WebOptions options;
    ember::QuietAnalytics analytics;
    WebHaptics haptics;
    JsTraceStream traceStream;
    GameSessionHost host;
    // Opened on the player's first touch or key: a page may start Web Audio only then.
    OpenAlOutput sound;
    bool soundTried = false;
    render::Renderer renderer;
    render::FramePacer pacer{1.0f / 50.0f};
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    double lastMs = 0;
    bool hidden = false;
    bool resumed = false;
    bool waitingForTap = false; // back from a hidden page: paused until the player taps
    bool gamePaused = false;    // the level's own pause screen is up
    bool pointerDown = false;
    std::deque<int> keySwipe;   // an arrow key's swipe, one step of it per frame
    long replayFrames = 0;
    long framesDone = 0;
    std::deque<std::string> recentLog; // the latest log lines, for a bug report
    bool finished = false;
    bool started = false; // the session is open
    // The last display frame, written out as JSON only when the page asks for it.
    struct FrameStats {
        render::RenderStats render;
        double stepMs = 0;
        int steps = 0;
        double gameTime = 0;
        int width = 0, height = 0;
    } last;
    char statsJson[512] = "{}";
};

WebApp* app = nullptr;

// Arrow keys steer as a swipe does, spread over three frames (press, move, release) so
// the swipe rules see it as they see a finger. A finger on the screen has the pointer.
void QueueKeySwipe(WebApp& a, ember::Key key) {
    if (key != ember::Key::Left && key != ember::Key::Right) return;
    if (a.pointerDown || !a.keySwipe.empty()) return;
    a.keySwipe = {2, key == ember::Key::Left ? -1 : 1, 0};
}

void FeedKeySwipe(WebApp& a) {
    if (a.keySwipe.empty()) return;
    const int s = a.keySwipe.front();
    a.keySwipe.pop_front();
    ember::ManualInput& pointer = a.host.Pointer();
    if (s == 2) pointer.Press(0.5f, 0.5f);
    else if (s != 0) pointer.Move(0.5f + 0.3f * static_cast<float>(s), 0.5f);
    else pointer.Release();
}

// Coming back to a hidden page pauses the game until a tap: a player who switched away
// is not dropped straight into a running level. Reproducible runs never pause.
void ReturnToPage(WebApp& a) {
    a.resumed = true;
    if (a.options.Reproducible() || a.waitingForTap || a.gamePaused) return;
    // A level with a pause screen of its own shows that one, the same the pause button
    // brings up; the page's own screen is for scenes without one.
    if (PauseMenu* menu = a.host.Engine().ActiveScene().FindFirstActive<PauseMenu>()) {
        menu->Pause();
        a.gamePaused = true;
        emberlane_report("paused", "game");
        return;
    }
    a.waitingForTap = true;
    emberlane_report("paused", "");
}

// The page's safe-area insets, in reference pixels; they reach only a live run.
ember::SafeInsets pageInsets;

// The level's pause, by the button or by ReturnToPage, told to the page as it comes
// and goes.
// True when it changed: the steps still due this display frame belong to the time
// behind the pause screen, and are dropped with the pacer's backlog.
bool WatchGamePause(WebApp& a) {
    const bool paused = a.host.Engine().Paused();
    if (paused == a.gamePaused) return false;
    a.gamePaused = paused;
    if (!paused) a.resumed = true;
    emberlane_report(paused ? "paused" : "resumed", "game");
    return true;
}

// The game's log on the page's console only when asked for (?log=1); errors always.
// The latest lines are kept for a bug report.
void AddConsoleLog(WebApp& a) {
    const bool all = a.options.log;
    a.host.GetLog().AddSink([&a](ember::LogLevel level, std::string_view text) {
        constexpr std::size_t kKept = 200;
        if (a.recentLog.size() == kKept) a.recentLog.pop_front();
        a.recentLog.push_back((level == ember::LogLevel::Error ? "[error] " : "[info] ") + std::string(text));
    });
    a.host.GetLog().AddSink([all](ember::LogLevel level, std::string_view text) {
        if (level == ember::LogLevel::Error) emberlane_report("error", std::string(text).c_str());
        else if (all) emberlane_report("info", std::string(text).c_str());
    });
}

void Tick() {
    WebApp& a = *app;
    if (a.finished) return;
    ember::Engine& engine = a.host.Engine();
    int width = 0, height = 0;
    emberlane_canvas_size(&width, &height);

    const double now = emscripten_get_now();
    double real = (now - a.lastMs) / 1000.0;
    a.lastMs = now;
    if (a.hidden) return;
    if (a.waitingForTap) real = 0;
    if (a.resumed) {
        // Back from a hidden page: the time away is not played.
        a.resumed = false;
        a.pacer.Reset();
        real = 0;
    }

    int steps = 0;
    const bool skipping = a.options.replayData && !a.options.replay && a.framesDone < a.options.from;
    if (a.options.lockstep && !skipping) {
        // One step a display frame, whatever the clock says; a replay still stops at its end.
        steps = a.waitingForTap ? 0 : 1;
        if (a.options.Reproducible()) steps = static_cast<int>(std::min<long>(steps, a.replayFrames - a.framesDone));
        else if (width > 0 && height > 0) a.host.SetScreen({static_cast<float>(width), static_cast<float>(height)});
    } else if (a.options.replay) {
        // As many fixed frames as fit in a display frame, until the run's length (a
        // recorded run, often a whole game, takes bigger strides).
        steps = static_cast<int>(std::min<long>(a.options.replayData ? 200 : 25, a.replayFrames - a.framesDone));
    } else if (a.options.replayData && a.framesDone < a.options.from) {
        // Unshown up to where the watching starts: the run before it plays in a blink.
        steps = static_cast<int>(std::min<long>(1000, a.options.from - a.framesDone));
        a.pacer.Reset();
    } else if (a.options.replayData) {
        steps = static_cast<int>(std::min<long>(a.pacer.Advance(real * static_cast<double>(a.options.speed)),
                                                a.replayFrames - a.framesDone));
    } else {
        steps = a.waitingForTap ? 0 : a.pacer.Advance(real);
        if (width > 0 && height > 0) a.host.SetScreen({static_cast<float>(width), static_cast<float>(height)});
    }
    for (int s = 0; s < steps; ++s) {
        FeedKeySwipe(a);
        const bool loaded = a.host.Step();
        ++a.framesDone;
        if (!loaded) {
            emberlane_report("error", a.host.Error().c_str());
            a.finished = true;
            break;
        }
        if (WatchGamePause(a)) break;
    }
    const double stepMs = emscripten_get_now() - now;
    a.renderer.SetColourMarks(IsOn(a.host.Settings(), PlayerOption::ColourMarks));
    if (width > 0 && height > 0) a.renderer.Render(engine.ActiveScene(), width, height);
    a.last = {a.renderer.Stats(), stepMs, steps, engine.Time().time, width, height};
    if (a.options.Reproducible() && a.framesDone >= a.replayFrames && !a.finished) {
        a.finished = true;
        a.host.EndRun();
        emberlane_report("replay-done", std::to_string(a.framesDone).c_str());
    }
}

} // namespace

} // namespace emberlane

extern "C" {

// Pointer events from the page, in viewport units (0..1, y up).
EMSCRIPTEN_KEEPALIVE void emberlane_pointer_down(float x, float y) {
    if (!emberlane::app || emberlane::app->options.Reproducible()) return;
    emberlane::app->pointerDown = true;
    emberlane::app->host.Pointer().Press(x, y);
}
EMSCRIPTEN_KEEPALIVE void emberlane_pointer_move(float x, float y) {
    if (emberlane::app && !emberlane::app->options.Reproducible()) emberlane::app->host.Pointer().Move(x, y);
}
EMSCRIPTEN_KEEPALIVE void emberlane_pointer_up(float x, float y) {
    if (!emberlane::app || emberlane::app->options.Reproducible()) return;
    emberlane::app->pointerDown = false;
    emberlane::app->host.Pointer().Move(x, y);
    emberlane::app->host.Pointer().Release();
}
// A key the game reads, by its ember::Key number.
EMSCRIPTEN_KEEPALIVE void emberlane_key(int key) {
    if (!emberlane::app || emberlane::app->options.Reproducible() || key < 0 || key >= static_cast<int>(ember::kKeyCount)) return;
    emberlane::app->host.Pointer().PressKey(static_cast<ember::Key>(key));
    emberlane::QueueKeySwipe(*emberlane::app, static_cast<ember::Key>(key));
}
// The page's safe-area insets in CSS pixels, with the CSS size of the canvas; the HUD
// lays itself out in reference pixels of the default 1080 x 1920 canvas. A live run
// takes them (and its replay records them); a reproducible run keeps its own.
EMSCRIPTEN_KEEPALIVE void emberlane_set_safe_insets(float left, float top, float right, float bottom, float cssWidth,
                                                    float cssHeight) {
    if (cssWidth <= 0 || cssHeight <= 0) return;
    const float sx = 1080.0f / cssWidth, sy = 1920.0f / cssHeight;
    emberlane::pageInsets = {left * sx, top * sy, right * sx, bottom * sy};
    if (emberlane::app && emberlane::app->started && !emberlane::app->options.Reproducible())
        emberlane::app->host.SetSafeInsets(emberlane::pageInsets);
}
// The run so far as a replay's text ("" when it cannot be kept: a reproducible run, or
// one too long), a bug report of it, and how fast a watched replay plays.
EMSCRIPTEN_KEEPALIVE const char* emberlane_replay() {
    static std::string text;
    text.clear();
    if (emberlane::app && emberlane::app->started)
        if (const auto r = emberlane::app->host.Recording()) text = emberlane::ReplayToText(*r);
    return text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* emberlane_bug_report() {
    static std::string text;
    text.clear();
    if (emberlane::app && emberlane::app->started)
        if (const auto r = emberlane::app->host.Recording())
            text = emberlane::BugReportText(
                *r, std::vector<std::string>(emberlane::app->recentLog.begin(), emberlane::app->recentLog.end()));
    return text.c_str();
}
EMSCRIPTEN_KEEPALIVE void emberlane_set_speed(float speed) {
    if (emberlane::app && speed >= 0.25f && speed <= 8.0f) emberlane::app->options.speed = speed;
}
EMSCRIPTEN_KEEPALIVE void emberlane_set_hidden(int hidden) {
    if (!emberlane::app) return;
    if (emberlane::app->hidden && !hidden) emberlane::ReturnToPage(*emberlane::app);
    emberlane::app->hidden = hidden != 0;
    // Silent while hidden; the sound comes back with the tap that ends the pause.
    if (hidden) emberlane::app->sound.Pause();
    // Whatever the game wrote is kept before the tab may be closed.
    if (hidden && emberlane::app->started) emberlane::app->host.Settings().Flush();
}
// The player's tap on the pause screen: the game goes on from where it stopped.
EMSCRIPTEN_KEEPALIVE void emberlane_resume() {
    if (!emberlane::app || !emberlane::app->waitingForTap) return;
    emberlane::app->waitingForTap = false;
    emberlane::app->resumed = true;
    emberlane::app->sound.Resume();
    emberlane::emberlane_report("resumed", "");
}
// The player's first touch or key: the one moment a page may start its audio. A
// reproducible run plays no sound (its mix still goes into the trace's checksum).
EMSCRIPTEN_KEEPALIVE void emberlane_audio_start() {
    using emberlane::app;
    if (!app || !app->started || app->options.replay || app->soundTried) return;
    app->soundTried = true;
    std::string why;
    if (!app->sound.Open(why)) {
        app->host.GetLog().Info("Sound: " + why + ", playing silent");
        return;
    }
    app->host.Engine().Audio().SetOutput(
        [](const int16_t* frames, std::size_t n) { app->sound.Submit(frames, n); });
}
// "none" before the first touch (or without a device), else the Web Audio state.
EMSCRIPTEN_KEEPALIVE const char* emberlane_audio_state() {
    if (!emberlane::app || !emberlane::app->sound.IsOpen()) return "none";
    const int running = emberlane::emberlane_audio_context_running(
        static_cast<int>(reinterpret_cast<intptr_t>(emberlane::app->sound.Context())));
    return running < 0 ? "none" : running ? "running" : "suspended";
}
// M: sound and music off, or both back on.
EMSCRIPTEN_KEEPALIVE int emberlane_toggle_sound() {
    if (!emberlane::app || !emberlane::app->started || emberlane::app->options.replay) return 0;
    return emberlane::ToggleSoundAndMusic(emberlane::app->host.Settings()) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE const char* emberlane_stats() {
    if (!emberlane::app) return "{}";
    emberlane::WebApp& a = *emberlane::app;
    const emberlane::render::RenderStats& st = a.last.render;
    std::snprintf(a.statsJson, sizeof a.statsJson,
                  "{\"drawCalls\":%u,\"meshInstances\":%u,\"triangles\":%u,\"glows\":%u,\"particles\":%u,"
                  "\"uiQuads\":%u,\"stepMs\":%.4f,\"stepsRun\":%d,\"gatherMs\":%.4f,\"submitMs\":%.4f,\"frames\":%ld,"
                  "\"gameTime\":%.4f,\"width\":%d,\"height\":%d}",
                  st.drawCalls, st.meshInstances, st.triangles, st.glows, st.particles, st.uiQuads, a.last.stepMs,
                  a.last.steps, st.gatherMs, st.submitMs, a.framesDone, a.last.gameTime, a.last.width, a.last.height);
    return a.statsJson;
}
// The buttons a player could press now, with their rectangles in viewport units, so a
// test taps what a player sees instead of a guessed spot.
EMSCRIPTEN_KEEPALIVE const char* emberlane_buttons() {
    static std::string json;
    json = "[";
    if (emberlane::app && emberlane::app->started) {
        const ember::Scene& scene = emberlane::app->host.Engine().ActiveScene();
        for (const ember::Button* b : scene.FindAllOfType<ember::Button>()) {
            const auto* rt = b->Object().GetComponent<ember::RectTransform>();
            const ember::Canvas* canvas = rt ? rt->OwningCanvas() : nullptr;
            if (!b->Enabled() || !b->interactable || !canvas) continue;
            const ember::UiRect r = rt->ScreenRect();
            char box[160];
            std::snprintf(box, sizeof box, "\"x0\":%.5f,\"y0\":%.5f,\"x1\":%.5f,\"y1\":%.5f", r.x / canvas->referenceWidth,
                          r.y / canvas->referenceHeight, (r.x + r.width) / canvas->referenceWidth,
                          (r.y + r.height) / canvas->referenceHeight);
            if (json.size() > 1) json += ',';
            json += "{\"path\":" + emberlane::Trace::Quote(b->Object().Path()) + ",\"component\":" +
                    emberlane::Trace::Quote(b->component) + ",\"operation\":" + emberlane::Trace::Quote(b->operation) +
                    "," + box + "}";
        }
    }
    json += "]";
    return json.c_str();
}

} // extern "C"

int main(int argc, char** argv) {
    using namespace emberlane;
    app = new WebApp();
    WebApp& a = *app;
    a.options = ParseOptions(argc, argv);
    const WebOptions& o = a.options;
    AddConsoleLog(a);

    SessionSetup setup;
    setup.assets = o.assets;
    setup.scene = o.scene;
    setup.startIndex = o.startIndex;
    setup.dt = o.dt;
    setup.watches = o.watches;
    setup.screen = {o.screenWidth, o.screenHeight};
    if (o.replayData) {
        try {
            setup.replay = LoadReplayText(*o.replayData, "replay", o.assets);
        } catch (const ReplayError& e) {
            emberlane_report("error", e.what());
            return 2;
        }
    } else if (o.replay || o.script) {
        try {
            setup.script = o.script ? ember::ParseInputScript(*o.script, "script") : std::vector<ember::InputEvent>{};
        } catch (const std::exception& e) {
            emberlane_report("error", e.what());
            return 2;
        }
    }
    setup.trace = a.traceStream.File();
    // A live run is kept as a replay; it starts from the page's safe area.
    setup.record = !o.Reproducible();
    if (setup.record) ember::Canvas::SetSafeInsets(pageInsets.left, pageInsets.top, pageInsets.right, pageInsets.bottom);

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE; // the page behind must not show through blended pixels
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_TRUE;
    attrs.premultipliedAlpha = EM_FALSE;
    a.context = emscripten_webgl_create_context("#canvas", &attrs);
    if (a.context <= 0) {
        emberlane_report("error", "this browser has no WebGL2");
        return 2;
    }
    emscripten_webgl_make_context_current(a.context);

    std::string error;
    auto font = render::LoadHudFont(o.assets, "/assets", &error);
    if (!font || !a.renderer.Init(std::move(*font), &error)) {
        emberlane_report("error", error.c_str());
        return 2;
    }

    setup.seed = o.seedGiven ? o.seed : static_cast<uint64_t>(emscripten_get_now() * 1000.0);
    // A reproducible run starts from empty settings, as `emberlane sim` does.
    const bool replay = o.Reproducible();
    const auto settings = [replay](ember::Log&) -> std::unique_ptr<ember::SettingsStore> {
        if (replay) return std::make_unique<ember::MemorySettingsStore>();
        return std::make_unique<LocalStorageSettingsStore>();
    };
    const long recordedFrames = setup.replay ? static_cast<long>(setup.replay->frames) : 0;
    if (!a.host.Open(std::move(setup), {settings, a.analytics, a.haptics})) {
        emberlane_report("error", a.host.Error().c_str());
        return 2;
    }
    a.started = true;
    // Every sound rendered before the first frame, as a page has always had it: a
    // phone's frames have no room for a render, and the page loads once.
    a.host.Engine().Audio().Bank().RenderAhead(std::numeric_limits<std::size_t>::max());
    if (!o.replay) {
        if (o.sound) SetOn(a.host.Settings(), PlayerOption::Sound, *o.sound);
        if (o.music) SetOn(a.host.Settings(), PlayerOption::Music, *o.music);
    }
    a.pacer = render::FramePacer(o.dt);
    a.replayFrames = o.replayData ? recordedFrames : a.host.StepsIn(o.seconds);
    a.lastMs = emscripten_get_now();
    emberlane_report("ready", std::to_string(a.host.Seed()).c_str());
    emscripten_set_main_loop(Tick, 0, false);
    return 0;
}
