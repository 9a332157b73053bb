#pragma once
// Haptics through navigator.vibrate: a 20 ms tap for the medium impact and a
// buzz-pause-buzz for the failure pattern. Browsers without a vibrator stay silent.
#include "engine/platform/Haptics.hpp"

namespace emberlane {

class WebHaptics final : public ember::Haptics {
protected:
    void Vibrate(ember::HapticPattern pattern) override;
};

} // namespace emberlane
