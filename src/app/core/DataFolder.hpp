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
// Makes the folder when it is missing and checks that progress can be written there
// by writing (and removing) a scratch file: empty when it can, else why not, naming
// the folder ("/dev/null is not a folder"). A file, a device or a folder that refuses writes is no place for progress.
std::optional<std::string> DataFolderProblem(const std::filesystem::path& folder);
inline constexpr const char* kSettingsFileName = "settings.json";

} // namespace emberlane
