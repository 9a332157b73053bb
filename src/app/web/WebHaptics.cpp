/*
 * Passes the pattern to script as an integer flag, where anything but Failure gets the short tap,
 * and also tells the page through Module.onVibrate when that hook exists.
 */
#include "app/web/WebHaptics.hpp"

#include <emscripten.h>

// clang-format off
EM_JS(void, emberlane_vibrate, (int failure), {
    const pattern = failure ? [60, 40, 60] : 20;
    if (typeof Module.onVibrate === "function") Module.onVibrate(pattern);
    try { if (navigator.vibrate) navigator.vibrate(pattern); } catch (e) {}
});
// clang-format on

namespace emberlane {

void WebHaptics::Vibrate(ember::HapticPattern pattern) {
    emberlane_vibrate(pattern == ember::HapticPattern::Failure ? 1 : 0);
}

} // namespace emberlane
