#pragma once
// Where the player's progress lives on disk. The windowed game uses the per-user data
// folder (XDG_DATA_HOME/emberlane, else ~/.local/share/emberlane), which a flag or the
// EMBERLANE_DATA variable can replace; the headless runner defaults to a fresh
// temporary folder so tests never touch a player's progress.
#include <filesystem>
#include <optional>
#include <string>

namespace emberlane {

std::filesystem::path UserDataFolder(const std::optional<std::string>& flag);
std::filesystem::path FreshTemporaryFolder();
inline constexpr const char* kSettingsFileName = "settings.json";

} // namespace emberlane
