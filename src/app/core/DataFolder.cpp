#include "app/core/DataFolder.hpp"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace emberlane {

std::filesystem::path UserDataFolder(const std::optional<std::string>& flag) {
    if (flag && !flag->empty()) return *flag;
    if (const char* env = std::getenv("EMBERLANE_DATA"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "emberlane";
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local/share/emberlane";
    return std::filesystem::current_path() / "emberlane-data";
}

std::filesystem::path FreshTemporaryFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "emberlane-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary folder in " + templ);
    return templ;
}

} // namespace emberlane
