/*
 * Puts a stdio stream in front of a file descriptor and keeps the errno of the first failed write.
 * Open has fopencookie route the stream's output through CookieWrite and CookieClose, so a failure
 * that stdio's buffering would report late is still recorded in firstError_. Finish flushes and
 * turns it into a message; the destructor closes. Standard output uses the plain stdout stream and
 * is checked by FinishStandardOutput instead.
 */
#include "engine/platform/OutputFile.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ember {

namespace {

std::string Problem(const std::string& path, const std::string& why) { return "cannot write " + path + " (" + why + ")"; }

} // namespace

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& path, std::string* error) {
    std::unique_ptr<OutputFile> out(new OutputFile(path));
    if (path == "-") {
        out->stream_ = stdout;
        return out;
    }
    const auto fail = [&](const std::string& why) -> std::unique_ptr<OutputFile> {
        if (error) *error = Problem(path, why);
        return nullptr;
    };
    if (path.empty()) return fail("no file name");
    int fd = -1;
    do {
        // O_NONBLOCK makes opening a FIFO without a reader fail with ENXIO instead of waiting, and
        // O_NOCTTY keeps a terminal from becoming the controlling one.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail(errno == ENXIO ? "it is a FIFO that no process reads" : std::strerror(errno));
    // Stored before the checks below, so that a failure there closes the descriptor through the
    // destructor.
    out->fd_ = fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(std::strerror(errno));
    if (S_ISBLK(info.st_mode)) return fail("it is a block device");
    // A pipe with a reader takes the output at the reader's pace, as a shell pipe does.
    const int flags = ::fcntl(fd, F_GETFL);
    // Left non-blocking, a full pipe would give EAGAIN, which CookieWrite counts as a failed
    // write.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(std::strerror(errno));
    cookie_io_functions_t io{};
    io.write = &OutputFile::CookieWrite;
    io.close = &OutputFile::CookieClose;
    // The stream holds this raw pointer, so the object must outlive it and stay at one address.
    out->stream_ = ::fopencookie(out.get(), "w", io);
    if (!out->stream_) return fail(std::strerror(errno));
    return out;
}

ssize_t OutputFile::CookieWrite(void* cookie, const char* data, std::size_t size) {
    auto* self = static_cast<OutputFile*>(cookie);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(self->fd_, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (self->firstError_ == 0) self->firstError_ = errno;
            return -1;
        }
        if (n == 0) {
            if (self->firstError_ == 0) self->firstError_ = EIO;
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int OutputFile::CookieClose(void* cookie) {
    auto* self = static_cast<OutputFile*>(cookie);
    if (self->fd_ < 0) return 0;
    const int status = ::close(self->fd_);
    if (status != 0 && self->firstError_ == 0) self->firstError_ = errno;
    self->fd_ = -1;
    return status;
}

void OutputFile::Write(std::string_view bytes) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stream_);
}

// The flush puts buffered bytes in the file first; left in the buffer, they could land later on
// top of this patch. pwrite does not move the file position, so the stream goes on where it was.
bool OutputFile::WriteAt(uint64_t offset, std::string_view bytes) {
    if (stream_ == stdout || fd_ < 0 || std::fflush(stream_) != 0) return false;
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // If 5 of 8 bytes for offset 4 go out, the next round writes the other 3 at offset 9.
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (firstError_ == 0) firstError_ = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string OutputFile::Finish() {
    if (finished_) return {};
    finished_ = true;
    if (stream_ == stdout) return FinishStandardOutput();
    // Flushed, not closed: a writer that still holds the stream (a trace being torn
    // down) may flush it again; the destructor closes it.
    const bool flushed = !stream_ || std::fflush(stream_) == 0;
    const bool clean = !stream_ || !std::ferror(stream_);
    // The kept errno names the cause, as errno itself may have changed since.
    if (firstError_ != 0) return Problem(path_, std::strerror(firstError_));
    return flushed && clean ? std::string() : Problem(path_, "the write failed");
}

// fclose flushes and ends in CookieClose, which closes fd_. The direct close is for an Open that
// failed before it had a stream.
OutputFile::~OutputFile() {
    if (stream_ && stream_ != stdout) std::fclose(stream_);
    else if (fd_ >= 0) ::close(fd_);
}

std::string FinishStandardOutput() {
    if (std::fflush(stdout) != 0) return Problem("standard output", std::strerror(errno));
    // An earlier write failed and its bytes are gone, though the last flush went through.
    if (std::ferror(stdout)) return Problem("standard output", "a write to it failed");
    return {};
}

// A named file is created or emptied even when bytes is empty.
std::string WriteOutputFile(const std::string& path, std::string_view bytes) {
    std::string error;
    auto out = OutputFile::Open(path, &error);
    if (!out) return error;
    out->Write(bytes);
    return out->Finish();
}

} // namespace ember
