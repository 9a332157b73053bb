#pragma once
// The one-key switch for sound and music (M on the desktop and in the page) until the
// settings panel has its own: with either on, both go off; with both off, both go on.
#include "game/settings/PlayerOptions.hpp"

namespace emberlane {

// Returns whether sound is on afterwards.
inline bool ToggleSoundAndMusic(ember::SettingsStore& store) {
    const bool on = !(IsOn(store, PlayerOption::Sound) || IsOn(store, PlayerOption::Music));
    SetOn(store, PlayerOption::Sound, on);
    SetOn(store, PlayerOption::Music, on);
    return on;
}

} // namespace emberlane
