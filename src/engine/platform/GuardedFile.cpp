/*
 * Reads a whole file into memory under a size limit chosen by its kind, and puts any failure into
 * words. ReadGuardedFile opens the file, checks its type and size, then reads it; a failure at any
 * step returns a reason and no text. Only a failed open sets openError, which is how Missing and
 * FileReadMessage tell it from a later refusal.
 */
#include "engine/platform/GuardedFile.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ember {

namespace {

struct KindInfo {
    std::string_view name;
    std::size_t limit;
};

constexpr std::size_t kMiB = 1u << 20;

// Each limit is many times the largest file of its kind we ship or write.
KindInfo Info(FileKind kind) {
    switch (kind) {
    case FileKind::Scene: return {"scene file", 8 * kMiB};
    case FileKind::Prefab: return {"prefab file", 4 * kMiB};
    case FileKind::BuildList: return {"build list", 1 * kMiB};
    case FileKind::Materials: return {"materials file", 1 * kMiB};
    case FileKind::InputScript: return {"input script", 16 * kMiB};
    case FileKind::Settings: return {"settings file", 1 * kMiB};
    case FileKind::Font: return {"font file", 32 * kMiB};
    case FileKind::SoundRecipes: return {"sound recipes", 1 * kMiB};
    case FileKind::Replay: return {"replay file", 16 * kMiB};
    }
    // Reached only by a value outside the enumerators.
    return {"file", 1 * kMiB};
}

// Whole multiples read as MiB, the rest as exact bytes: 1048576 gives "1 MiB", 1048577 gives
// "1048577 bytes".
std::string SizeText(std::size_t bytes) {
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string_view TypeName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// Closes the descriptor on every return path of the read; -1 means there is nothing to close.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

std::string_view FileKindName(FileKind kind) { return Info(kind).name; }
std::size_t FileSizeLimit(FileKind kind) { return Info(kind).limit; }

bool FileRead::Missing() const { return openError == ENOENT; }

FileRead ReadGuardedFile(FileKind kind, const std::filesystem::path& path) {
    FileRead r;
    const std::size_t limit = FileSizeLimit(kind);
    Descriptor d;
    do {
        // O_NOCTTY keeps a terminal at this path from becoming the controlling one; O_CLOEXEC
        // keeps the descriptor out of programs started by exec.
        d.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (d.fd < 0 && errno == EINTR);
    if (d.fd < 0) {
        // Saved before strerror runs, as a later library call may change errno.
        r.openError = errno;
        r.reason = std::strerror(r.openError);
        return r;
    }
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file checked is the one read even if
    // the path is replaced meanwhile.
    if (::fstat(d.fd, &info) != 0) {
        r.reason = std::string("cannot look at it: ") + std::strerror(errno);
        return r;
    }
    if (!S_ISREG(info.st_mode)) {
        r.reason = "it is " + std::string(TypeName(info.st_mode)) + ", not a regular file";
        return r;
    }
    // The sign is tested first because the cast would turn a negative size into a huge one.
    if (info.st_size < 0 || static_cast<std::size_t>(info.st_size) > limit) {
        r.reason = "it is larger than " + SizeText(limit);
        return r;
    }
    // Comes after the size check, so the limit also bounds this allocation.
    r.text.reserve(static_cast<std::size_t>(info.st_size));
    // At most limit + 1 bytes, so a file that grows while it is read is still refused.
    char buffer[16384];
    // `<=` rather than `<`: a file of exactly `limit` bytes needs one more read to show whether it
    // ends there.
    while (r.text.size() <= limit) {
        const ssize_t n = ::read(d.fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            r.reason = std::string("cannot read it: ") + std::strerror(errno);
            r.text.clear();
            return r;
        }
        r.text.append(buffer, static_cast<std::size_t>(n));
    }
    if (r.text.size() > limit) {
        r.reason = "it is larger than " + SizeText(limit);
        r.text.clear();
    }
    return r;
}

std::string FileReadMessage(FileKind kind, const std::filesystem::path& path, const FileRead& read) {
    const std::string name(FileKindName(kind));
    if (read.openError != 0) return path.string() + ": cannot open the " + name + " (" + read.reason + ")";
    return path.string() + ": cannot read the " + name + " (" + read.reason + ")";
}

} // namespace ember
