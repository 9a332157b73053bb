/*
 * Maps haptic patterns to the numbers the page script expects and passes the resulting pulse to
 * the page's hook as well as the browser.
 */
#include "app/web/WebHaptics.hpp"

#include <emscripten.h>

// clang-format off
EM_JS(void, emberlane_vibrate, (int kind), {
    const pattern = kind === 1 ? [60, 40, 60] : kind === 2 ? 8 : 20;
    if (typeof Module.onVibrate === "function") Module.onVibrate(pattern);
    try { if (navigator.vibrate) navigator.vibrate(pattern); } catch (e) {}
});
// clang-format on

namespace emberlane {

// Patterns other than Failure and Soft give 0, the 20 ms tap.
void WebHaptics::Vibrate(ember::HapticPattern pattern) {
    emberlane_vibrate(pattern == ember::HapticPattern::Failure ? 1 : pattern == ember::HapticPattern::Soft ? 2 : 0);
}

} // namespace emberlane
