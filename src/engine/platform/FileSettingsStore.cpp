#include "engine/platform/FileSettingsStore.hpp"

#include "engine/platform/GuardedFile.hpp"

#include <cerrno>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

}  // namespace

std::string ParseSettingsText(const std::string& text, FileSettingsStore::Map& out) {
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

FileSettingsStore::FileSettingsStore(std::filesystem::path path, Log& log)
    : path_(std::move(path)), log_(log) {
    Load();
}

FileSettingsStore::~FileSettingsStore() {
    if (lockFd_ >= 0) ::close(lockFd_);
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
    FileRead read = ReadGuardedFile(FileKind::Settings, path_);
    // No file yet is a fresh install, not an error.
    if (read.Missing()) return;
    if (!read.Ok()) {
        SetAside(read.openError != 0 ? "it cannot be opened: " + read.reason : read.reason);
        return;
    }
    Map loaded;
    const std::string reason = ParseSettingsText(read.text, loaded);
    if (!reason.empty()) {
        SetAside(reason);
        return;
    }
    values_ = std::move(loaded);
}

void FileSettingsStore::SetAside(const std::string& reason) {
    const std::string head = "Settings file " + path_.string() + " is unusable (" + reason + "); ";
    // The first free number: earlier corrupt files are evidence too, keep them all. A
    // folder that cannot even be looked into gives no free number; that ends the search.
    constexpr int kMaxKept = 1000;
    std::filesystem::path aside;
    std::error_code ec;
    bool free = false;
    for (int n = 1; n <= kMaxKept && !free; ++n) {
        aside = path_;
        aside += ".corrupt-" + std::to_string(n);
        const auto type = std::filesystem::symlink_status(aside, ec).type();
        if (type == std::filesystem::file_type::none) break; // the folder cannot be looked into
        free = type == std::filesystem::file_type::not_found;
    }
    if (!free) {
        const std::string why = ec ? ec.message() : std::to_string(kMaxKept) + " copies are kept already";
        log_.Error(head + "could not keep it aside (" + why + "); starting with empty settings");
        return;
    }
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

    const auto fail = [&](std::string_view what, int error) { NotSaved(std::string(what) + ": " + ErrnoText(error)); };

    std::filesystem::path folder = path_.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        fail("cannot create folder " + folder.string(), ec.value());
        return;
    }

    if (!HoldWriterLock()) {
        if (!saveProblem_) saveProblem_ = lockProblem_;
        return;
    }

    // In the same folder, so the rename stays within one file system and is atomic;
    // named for this writer, so no other process can write into it or rename it.
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = path_;
        temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter_++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        fail("cannot create " + temp.string(), errno);
        return;
    }
    std::optional<std::string> writeError = WriteAll(fd, text);
    // Without the fsync the rename could reach the disk before the data does.
    if (!writeError && ::fsync(fd) != 0) writeError = "fsync: " + ErrnoText(errno);
    if (::close(fd) != 0 && !writeError) writeError = "close: " + ErrnoText(errno);
    if (writeError) {
        NotSaved("writing " + temp.string() + ": " + *writeError);
        ::unlink(temp.c_str());
        return;
    }
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
        fail("cannot rename " + temp.string(), errno);
        ::unlink(temp.c_str());
        return;
    }
    saveProblem_.reset();
    // The rename itself lives in the folder; sync it so it survives a power cut.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        // Some file systems cannot sync a folder (EINVAL); the file is written all the same.
        if (::fsync(dirFd) != 0 && errno != EINVAL) fail("fsync of folder " + folder.string(), errno);
        ::close(dirFd);
    }
}

void FileSettingsStore::NotSaved(const std::string& why) {
    log_.Error("Settings file " + path_.string() + " not saved: " + why);
    saveProblem_ = why;
}

namespace {

// Read-only is all flock needs, so a lock file another user made (say, root's run in a
// shared folder) still serves; non-blocking and not through a link, so a FIFO or a
// link in its place cannot hold the open up or send it elsewhere.
int OpenLock(const std::filesystem::path& lockPath, std::string& why, int& error) {
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    error = fd < 0 ? errno : 0;
    if (fd < 0) {
        why = ErrnoText(error);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        why = "it is not a regular file";
        return -1;
    }
    return fd;
}

}  // namespace

bool FileSettingsStore::HoldWriterLock() {
    if (lockFd_ >= 0) return true;
    if (refused_) return false;
    std::filesystem::path lockPath = path_;
    lockPath += ".lock";
    const auto refuse = [&](const std::string& why) {
        // Said once: every later save of this store would fail the same way.
        refused_ = true;
        lockProblem_ = why;
        log_.Error("Settings file " + path_.string() + " not saved: " + why
                   + "; this process keeps its progress in memory only");
        return false;
    };
    std::string why;
    int error = 0;
    int fd = OpenLock(lockPath, why, error);
    if (fd < 0 && error != ENOENT) {
        // The lock file holds nothing; one that cannot be used (a folder, a file no one
        // may open, a link) is moved aside for a human to look at, and a fresh one made.
        std::filesystem::path aside;
        for (int n = 1; n <= 100; ++n) {
            aside = lockPath;
            aside += ".unusable-" + std::to_string(n);
            std::error_code ec;
            if (std::filesystem::symlink_status(aside, ec).type() == std::filesystem::file_type::not_found) break;
        }
        if (::rename(lockPath.c_str(), aside.c_str()) != 0)
            return refuse("cannot use " + lockPath.string() + " (" + why + ") nor move it aside: " + ErrnoText(errno));
        log_.Info("Settings lock " + lockPath.string() + " could not be used (" + why + "); moved it to "
                     + aside.string() + " and made a fresh one");
        fd = OpenLock(lockPath, why, error);
    }
    if (fd < 0) return refuse("cannot create " + lockPath.string() + ": " + why);
    // Held until this store goes: one writer per file, so two games on one data folder
    // cannot overwrite each other's progress. The system drops it when a writer dies.
    int locked = -1;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return refuse("another process is saving to it (it holds " + lockPath.string() + ")");
        return refuse("cannot lock " + lockPath.string() + ": " + ErrnoText(error));
    }
    lockFd_ = fd;
    RemoveLeftoverTemporaries();
    return true;
}

void FileSettingsStore::RemoveLeftoverTemporaries() {
    // Only the lock holder writes temporaries, so any left now belong to a writer that died.
    const std::string prefix = path_.filename().string() + ".tmp";
    std::filesystem::path folder = path_.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(prefix, 0) == 0) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

}  // namespace ember
