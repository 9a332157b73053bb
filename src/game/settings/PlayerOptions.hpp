#pragma once
// The player's own choices: sound, music, vibration and colour marks, each on or off.
// They live in the settings store beside the progress, under keys the progress never
// uses, as 1 (on) or 0 (off); a key that is absent means on, so a new player and an old
// save both start with everything on. This is the one declaration of those keys: the
// settings panel, the audio, the haptics and the lantern marks all read and write
// through it.
#include "engine/platform/SettingsStore.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace emberlane {

enum class PlayerOption : uint8_t { Sound, Music, Vibration, ColourMarks };

struct PlayerOptionKey {
    PlayerOption option;
    std::string_view key;
};

inline constexpr std::array<PlayerOptionKey, 4> kPlayerOptionKeys{{
    {PlayerOption::Sound, "Sound"},
    {PlayerOption::Music, "Music"},
    {PlayerOption::Vibration, "Vibration"},
    {PlayerOption::ColourMarks, "Colour marks"},
}};

constexpr std::string_view KeyOf(PlayerOption option) {
    return kPlayerOptionKeys[static_cast<std::size_t>(option)].key;
}

// Absent means on; any stored value other than 0 counts as on.
inline bool IsOn(const ember::SettingsStore& store, PlayerOption option) {
    return store.Get(KeyOf(option), 1) != 0;
}

// Writes the choice and flushes it, so a toggle survives a closed tab at once.
inline void SetOn(ember::SettingsStore& store, PlayerOption option, bool on) {
    store.Set(KeyOf(option), on ? 1 : 0);
    store.Flush();
}

}  // namespace emberlane
