/*
 * Passes each haptic request to the backend first, then to the observer if one is set, and gives
 * patterns printable names.
 */
#include "engine/platform/Haptics.hpp"

namespace ember {

std::string_view ToString(HapticPattern pattern) {
    switch (pattern) {
    case HapticPattern::MediumImpact: return "MediumImpact";
    case HapticPattern::Failure: return "Failure";
    case HapticPattern::Soft: return "Soft";
    }
    return "Unknown";
}

void Haptics::Play(HapticPattern pattern) {
    Vibrate(pattern);
    if (observer_) observer_(pattern);
}

}  // namespace ember
