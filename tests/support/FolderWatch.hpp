#pragma once
// Watches a folder for what a writer does to its files there (created, written, closed,
// renamed, removed), so a test can act at a moment chosen by the writer's own work and
// never after a fixed wait.
#include <filesystem>
#include <functional>
#include <string>

struct inotify_event;

namespace ember::test {

class FolderWatch {
public:
    explicit FolderWatch(const std::filesystem::path& folder); // creates the folder
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    enum class Result { Reached, Stopped, Stalled };
    // Waits for `count` changes. Stopped: `going` turned false first (the writer ended);
    // Stalled: nothing changed for a whole minute.
    Result WaitForChanges(int count, const std::function<bool()>& going = [] { return true; });
    // The same, counting only renames that put a file named `name` in place: each one a
    // whole file written elsewhere and moved over the old one (a finished save).
    Result WaitForRenamesTo(const std::string& name, int count,
                            const std::function<bool()>& going = [] { return true; });
    // Drops the changes seen so far.
    void Drain();

private:
    Result Wait(int count, const std::function<bool()>& going, const std::function<bool(const inotify_event&)>& counts);

    int fd_ = -1;
};

} // namespace ember::test
