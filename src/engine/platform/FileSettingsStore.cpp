#include "engine/platform/FileSettingsStore.hpp"

#include <cerrno>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

namespace ember {
namespace {

using Json = nlohmann::json;

std::string ErrnoText(int error) { return std::strerror(error); }

// Keys in log lines are quoted and escaped: a key can hold any byte.
std::string QuoteKey(std::string_view key) {
    return Json(std::string(key)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// POSIX calls rather than streams: they give the errno for the log line, and
// fsync needs the descriptor anyway.
std::optional<std::string> ReadAll(int fd, std::string& out) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return std::nullopt;
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrnoText(errno);
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrnoText(errno);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

// Empty when the text is a JSON object of 32-bit integers, else why it is not.
std::string Parse(const std::string& text, FileSettingsStore::Map& out) {
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::exception& e) {
        return e.what();
    }
    if (!document.is_object()) return "the top level is not a JSON object";
    for (const auto& [key, value] : document.items()) {
        if (!value.is_number_integer()) return "the value of " + QuoteKey(key) + " is not an integer";
        const bool fits = value.is_number_unsigned()
            ? value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
            : value.get<int64_t>() >= std::numeric_limits<int32_t>::min()
                && value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!fits) return "the value of " + QuoteKey(key) + " does not fit in 32 bits";
        out.emplace(key, static_cast<int32_t>(value.get<int64_t>()));
    }
    return {};
}

}  // namespace

FileSettingsStore::FileSettingsStore(std::filesystem::path path, Log& log)
    : path_(std::move(path)), log_(log) {
    Load();
}

std::optional<int32_t> FileSettingsStore::Find(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void FileSettingsStore::Store(std::string_view key, int32_t value) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
}

void FileSettingsStore::Load() {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No file yet is a fresh install, not an error.
        if (errno != ENOENT) SetAside("it cannot be opened: " + ErrnoText(errno));
        return;
    }
    std::string text;
    const std::optional<std::string> readError = ReadAll(fd, text);
    ::close(fd);
    if (readError) {
        SetAside("it cannot be read: " + *readError);
        return;
    }
    Map loaded;
    const std::string reason = Parse(text, loaded);
    if (!reason.empty()) {
        SetAside(reason);
        return;
    }
    values_ = std::move(loaded);
}

void FileSettingsStore::SetAside(const std::string& reason) {
    // The first free number: earlier corrupt files are evidence too, keep them all.
    std::filesystem::path aside;
    for (int n = 1;; ++n) {
        aside = path_;
        aside += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (std::filesystem::symlink_status(aside, ec).type() == std::filesystem::file_type::not_found) break;
    }
    const std::string head = "Settings file " + path_.string() + " is unusable (" + reason + "); ";
    if (::rename(path_.c_str(), aside.c_str()) == 0) {
        log_.Error(head + "kept it as " + aside.string() + " and starting with empty settings");
    } else {
        log_.Error(head + "could not move it to " + aside.string() + " (" + ErrnoText(errno)
                   + "); starting with empty settings");
    }
}

void FileSettingsStore::Flush() {
    Json document = Json::object();
    for (const auto& [key, value] : values_) document[key] = value;
    std::string text;
    try {
        text = document.dump(2);
    } catch (const Json::type_error& e) {
        // A key that is not valid UTF-8 cannot be written as JSON; writing the
        // others matters more than failing the whole flush.
        log_.Error("Settings file " + path_.string() + ": " + e.what()
                   + "; writing such keys with replacement characters");
        text = document.dump(2, ' ', false, Json::error_handler_t::replace);
    }
    text += '\n';

    const auto fail = [&](std::string_view what, int error) {
        log_.Error("Settings file " + path_.string() + " not saved: " + std::string(what) + ": "
                   + ErrnoText(error));
    };

    std::filesystem::path folder = path_.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        fail("cannot create folder " + folder.string(), ec.value());
        return;
    }

    // In the same folder, so the rename stays within one file system and is atomic.
    std::filesystem::path temp = path_;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        fail("cannot create " + temp.string(), errno);
        return;
    }
    std::optional<std::string> writeError = WriteAll(fd, text);
    // Without the fsync the rename could reach the disk before the data does.
    if (!writeError && ::fsync(fd) != 0) writeError = "fsync: " + ErrnoText(errno);
    if (::close(fd) != 0 && !writeError) writeError = "close: " + ErrnoText(errno);
    if (writeError) {
        log_.Error("Settings file " + path_.string() + " not saved: writing " + temp.string() + ": "
                   + *writeError);
        ::unlink(temp.c_str());
        return;
    }
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
        fail("cannot rename " + temp.string(), errno);
        ::unlink(temp.c_str());
        return;
    }
    // The rename itself lives in the folder; sync it so it survives a power cut.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        // Some file systems cannot sync a folder (EINVAL); the file is written all the same.
        if (::fsync(dirFd) != 0 && errno != EINVAL) fail("fsync of folder " + folder.string(), errno);
        ::close(dirFd);
    }
}

}  // namespace ember
