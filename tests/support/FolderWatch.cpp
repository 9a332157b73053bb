/*
 * Turns inotify events on one folder into waits that end after a given number of changes. The
 * constructor opens the descriptor and adds the watch, and both public waits call Wait with a
 * different test for which events count. Events queue in the descriptor between calls, so a wait
 * also sees earlier changes unless Drain has emptied it.
 */
#include "support/FolderWatch.hpp"

#include <chrono>
#include <stdexcept>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace ember::test {

FolderWatch::FolderWatch(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // Non-blocking mode lets Drain stop: read fails on an empty queue instead of waiting.
    fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd_ < 0) throw std::runtime_error("inotify_init1 failed");
    const uint32_t mask = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE;
    if (::inotify_add_watch(fd_, folder.c_str(), mask) < 0) throw std::runtime_error("inotify_add_watch failed");
}

FolderWatch::~FolderWatch() { ::close(fd_); }

FolderWatch::Result FolderWatch::WaitForChanges(int count, const std::function<bool()>& going) {
    // Counts events, not files: creating, writing and closing one new file can give three.
    return Wait(count, going, [](const inotify_event&) { return true; });
}

FolderWatch::Result FolderWatch::WaitForRenamesTo(const std::string& name, int count,
                                                  const std::function<bool()>& going) {
    // The name field is present only when len is above zero, so len is tested before the
    // comparison.
    return Wait(count, going,
                [&name](const inotify_event& e) { return (e.mask & IN_MOVED_TO) != 0 && e.len > 0 && name == e.name; });
}

FolderWatch::Result FolderWatch::Wait(int count, const std::function<bool()>& going,
                                      const std::function<bool(const inotify_event&)>& counts) {
    alignas(inotify_event) char buffer[8192];
    auto lastChange = std::chrono::steady_clock::now();
    while (count > 0) {
        // Short polls only so that a writer that ends is noticed; the deadline is generous.
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, 20);
        if (ready <= 0) {
            // Asked only when poll brings nothing, so events already queued are handled before
            // Stopped is returned.
            if (!going()) return Result::Stopped;
            if (std::chrono::steady_clock::now() - lastChange > std::chrono::minutes(1)) return Result::Stalled;
            continue;
        }
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) continue;
        // Any event restarts the minute, even one that the filter does not count.
        lastChange = std::chrono::steady_clock::now();
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length, as len covers the name and its padding.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            // The whole batch is consumed even after count reaches zero: with count 1 and three
            // matching events it ends at -2, and the extra two are not kept for the next wait.
            if (counts(*e)) --count;
        }
    }
    return Result::Reached;
}

void FolderWatch::Drain() {
    char buffer[8192];
    while (::read(fd_, buffer, sizeof buffer) > 0) {
    }
}

} // namespace ember::test
