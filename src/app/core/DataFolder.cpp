/*
 * Picks the folder for saved progress and finds out whether it can be used. Choosing the per-user
 * folder creates nothing on disk, whereas the check makes missing folders and leaves them in
 * place.
 */
#include "app/core/DataFolder.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace emberlane {

std::filesystem::path UserDataFolder(const std::optional<std::string>& flag) {
    if (flag && !flag->empty()) return *flag;
    if (const char* env = std::getenv("EMBERLANE_DATA"); env && *env) return env;
    // The XDG rules have relative paths ignored, so such a value falls through to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "emberlane";
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local/share/emberlane";
    return std::filesystem::current_path() / "emberlane-data";
}

std::filesystem::path FreshTemporaryFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "emberlane-XXXXXX").string();
    // mkdtemp replaces the X's inside templ, which is why the string must be writable and why it
    // holds the real path afterwards. The caller owns the folder; nothing here removes it.
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary folder in " + templ);
    return templ;
}

std::optional<std::string> DataFolderProblem(const std::filesystem::path& folder) {
    const std::string name = folder.string();
    std::error_code ec;
    const auto status = std::filesystem::status(folder, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        return name + " is not a folder";
    if (!std::filesystem::exists(status)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return "the folder " + name + " cannot be made (" + ec.message() + ")";
    }
    // Permission bits alone do not tell (root ignores them, a read-only mount does
    // not show in them): try what a save does.
    std::string scratch = (folder / ".emberlane-write-check-XXXXXX").string();
    const int fd = ::mkstemp(scratch.data());
    if (fd < 0) {
        // errno is copied first, because building the message may allocate and overwrite it.
        const int error = errno;
        return "the folder " + name + " cannot be written (" + std::strerror(error) + ")";
    }
    ::close(fd);
    ::unlink(scratch.c_str());
    return std::nullopt;
}

} // namespace emberlane
