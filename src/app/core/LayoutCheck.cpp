/*
 * Measures each text a label may show against its own box, its parent's box and the safe area on
 * every phone screen, and gathers the misfits as lines of text. CheckLayout loads a scene once,
 * then for each screen changes only the safe insets and the factors from canvas units to pixels.
 * Candidates supplies the texts, FitText picks the size and wrapped extent, and Overrun turns the
 * placed block into a distance. The safe insets are static state of Canvas, so they are saved
 * before the first scene and put back after the last.
 */
#include "app/core/LayoutCheck.hpp"

#include "app/core/GameSession.hpp"
#include "engine/platform/MemorySettingsStore.hpp"

#include "engine/scene/GameObject.hpp"
#include "engine/scene/SceneError.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/TextFit.hpp"
#include "render/FontMeasure.hpp"
#include "render/HudFont.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <variant>

#ifndef EMBERLANE_ASSETS
#define EMBERLANE_ASSETS "assets"
#endif

namespace emberlane {

const std::vector<LayoutScreen>& PhoneScreens() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<LayoutScreen> screens{
        {320, 568, {}},
        {360, 640, {}},
        {390, 844, {0, 47, 0, 34}},
        {430, 932, {0, 59, 0, 34}},
    };
    return screens;
}

namespace {

// What a label may show: its own text, and the texts that components on the same
// object write into it (a lose hint's lines, a caption's other wording).
std::vector<std::string> Candidates(const ember::GameObject& object, const ember::Text& text) {
    std::vector<std::string> out;
    if (!text.text.empty()) out.push_back(text.text);
    // Takes only non-empty single string fields; every other kind of field fails the get_if and is
    // passed over.
    struct Strings final : ember::FieldVisitor {
        std::vector<std::string>* out;
        void Visit(std::string_view, ember::FieldRef field) override {
            if (auto* s = std::get_if<std::string*>(&field); s && !(*s)->empty()) out->push_back(**s);
        }
    };
    for (const auto& c : object.Components()) {
        // The label's own text is already in the list, so visiting the label too would add it
        // twice.
        if (c.get() == &text || dynamic_cast<const ember::RectTransform*>(c.get())) continue;
        Strings v;
        v.out = &out;
        c->VisitFields(v);
    }
    return out;
}

struct PixelRect {
    float x0, y0, x1, y1;
};

// A text of 40 characters stays whole; one of 41 becomes its first 37 plus three dots, 40 again.
std::string Short(const std::string& s) { return s.size() > 40 ? s.substr(0, 37) + "..." : s; }

// Rounds up, so an overrun of 1.2 pixels reads as 2 and a small one never reads as 0.
std::string Px(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.0f", std::ceil(v));
    return b;
}

// How far `inner` runs past `outer`, in pixels (0 when inside).
float Overrun(const PixelRect& inner, const PixelRect& outer) {
    // The worst side counts, not the sum: an inner span of 10 to 120 in an outer one of 0 to 100
    // gives 20. The closing 0 stops a block with room on all sides from giving a negative result.
    return std::max({outer.x0 - inner.x0, inner.x1 - outer.x1, outer.y0 - inner.y0, inner.y1 - outer.y1, 0.0f});
}

} // namespace

std::vector<std::string> CheckLayout(const std::string& assets, const std::vector<std::string>& files) {
    std::vector<std::string> problems;
    std::string error;
    // Without the font no text can be measured, so a failure here ends the check with a single
    // line.
    const auto font = render::LoadHudFont(assets, EMBERLANE_ASSETS, &error);
    if (!font) return {assets + ": the HUD font: " + error};
    const render::FontMeasure measure(*font);

    // Scenes load inside a session, as the game loads them.
    ember::MemorySettingsStore settings;
    // The services are declared before the session that is given them, so they are destroyed after
    // it.
    ember::Log log;
    ember::RecordingAnalytics analytics;
    ember::RecordingHaptics haptics;
    ember::ManualInput input;
    std::unique_ptr<GameSession> session;
    try {
        session = std::make_unique<GameSession>(ember::EngineServices{settings, log, analytics, haptics, input}, 1, assets);
    } catch (const ember::SceneError& e) {
        return {e.what()};
    }
    std::vector<std::string> targets = files;
    if (targets.empty()) {
        const auto& build = session->Engine().GetBuildList();
        for (int i = 0; i < build.Count(); ++i) targets.push_back(build.PathOf(i));
    }
    const ember::SafeInsets saved = ember::Canvas::GetSafeInsets();
    std::vector<ember::TextLineSpan> lines;
    for (const std::string& file : targets) {
        // Declared outside the try block because the loaded objects must live through all the
        // screens below.
        ember::LoadedScene loaded;
        try {
            ember::SceneLoader loader(session->Engine().ActiveScene(), assets);
            loaded = loader.LoadFile(file);
        } catch (const ember::SceneError& e) {
            for (const std::string& p : e.Problems()) problems.push_back(p);
            // A scene that fails to load is reported and left, and the remaining scenes are still
            // checked.
            continue;
        }
        for (const LayoutScreen& screen : PhoneScreens()) {
            const std::string where = file + " (" + std::to_string(screen.width) + "x" + std::to_string(screen.height) + ")";
            for (const auto& object : loaded.objects) {
                const auto* text = object->GetComponent<ember::Text>();
                const auto* rt = object->GetComponent<ember::RectTransform>();
                const ember::Canvas* canvas = rt ? rt->OwningCanvas() : nullptr;
                // A label without a rectangle or canvas has no place to check, and a reference
                // size of zero would divide by zero just below.
                if (!text || !rt || !canvas || canvas->referenceWidth <= 0 || canvas->referenceHeight <= 0) continue;
                // Pixels per canvas unit, separately for each axis. A 1080x1920 reference on a
                // 390x844 screen gives about 0.361 across and 0.440 down.
                const float sx = static_cast<float>(screen.width) / canvas->referenceWidth;
                const float sy = static_cast<float>(screen.height) / canvas->referenceHeight;
                // Insets are handed over in canvas units, so 44 pixels at the top become about 100
                // units at 0.440. This is done for each label, before any rectangle is read,
                // because canvases may differ in reference size.
                ember::Canvas::SetSafeInsets(screen.insets.left / sx, screen.insets.top / sy, screen.insets.right / sx,
                                             screen.insets.bottom / sy);
                const ember::Vec2 scale = rt->AccumulatedScale();
                if (scale.x == 0 || scale.y == 0) continue; // shrunk away: nothing shows
                const ember::UiRect r = rt->ScreenRect();
                const PixelRect box{r.x * sx, r.y * sy, (r.x + r.width) * sx, (r.y + r.height) * sy};
                // Font sizes follow the vertical scale only. The absolute value keeps a flipped
                // label, with a negative scale, from getting a negative font size.
                const float k = std::fabs(scale.y) * sy;
                // The rectangle the label must stay in: its parent element's, else the
                // canvas's safe area; and always the safe area.
                const ember::UiRect safe = canvas->LayoutRect();
                const PixelRect safePx{safe.x * sx, safe.y * sy, (safe.x + safe.width) * sx, (safe.y + safe.height) * sy};
                const ember::Transform* parent = object->GetTransform().Parent();
                const ember::RectTransform* parentRt = parent ? parent->Object().GetComponent<ember::RectTransform>() : nullptr;
                // A parent that is itself the canvas sets no bound of its own; the safe area test
                // below covers that case.
                if (parentRt && parentRt->GetComponent<ember::Canvas>()) parentRt = nullptr;
                for (const std::string& candidate : Candidates(*object, *text)) {
                    const auto fit = ember::FitText(candidate, text->fontSize * k, text->minFontSize * k, box.x1 - box.x0,
                                                    box.y1 - box.y0, text->wrap, measure, lines);
                    const std::string label = where + ": object \"" + object->Path() + "\": \"" + Short(candidate) + "\"";
                    if (!fit.fits) {
                        problems.push_back(label + " does not fit its " + Px(box.x1 - box.x0) + "x" + Px(box.y1 - box.y0) +
                                           " px rectangle even at " + Px(fit.size) + " px (needs " + Px(fit.width) + "x" +
                                           Px(fit.height) + ")");
                        // A text too big for its own box gets this one line, and where it would be
                        // drawn is not examined.
                        continue;
                    }
                    // The drawn block: lines centred vertically, aligned horizontally.
                    const float cy = 0.5f * (box.y0 + box.y1);
                    // Left is the default. In a box from 100 to 300, a text 150 wide starts at
                    // 100, centred at 125, and right-aligned at 150.
                    float x0 = box.x0;
                    if (text->alignment == ember::TextAlignment::Center) x0 = 0.5f * (box.x0 + box.x1 - fit.width);
                    else if (text->alignment == ember::TextAlignment::Right) x0 = box.x1 - fit.width;
                    const PixelRect drawn{x0, cy - 0.5f * fit.height, x0 + fit.width, cy + 0.5f * fit.height};
                    if (parentRt) {
                        const ember::UiRect p = parentRt->ScreenRect();
                        const PixelRect pr{p.x * sx, p.y * sy, (p.x + p.width) * sx, (p.y + p.height) * sy};
                        // One pixel of overrun is tolerated, here and for the safe area.
                        if (const float over = Overrun(drawn, pr); over > 1)
                            problems.push_back(label + " runs " + Px(over) + " px past its parent \"" +
                                               parentRt->Object().Path() + "\"");
                    }
                    // Tested whether or not the parent was overrun, so one text can give two lines
                    // on the same screen.
                    if (const float over = Overrun(drawn, safePx); over > 1)
                        problems.push_back(label + " runs " + Px(over) + " px out of the screen's safe area");
                }
            }
        }
    }
    // The early returns above come before the insets are first changed, so they have nothing to
    // put back.
    ember::Canvas::SetSafeInsets(saved.left, saved.top, saved.right, saved.bottom);
    return problems;
}

} // namespace emberlane
