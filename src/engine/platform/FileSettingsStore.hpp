#pragma once
// The native settings backend: a small JSON object of integers in one file,
// read once at construction and rewritten whole at every flush. A flush goes
// through a temporary file and a rename, so a crash leaves either the previous
// or the new file, never a mix. A file that cannot be read back is kept aside
// as "<name>.corrupt-<n>" for a human to look at, and the store starts empty.
// Only a regular file of at most 1 MiB is read. The first store to save takes a lock
// on "<name>.lock" for its lifetime; a second writer on the same file (another game on
// the same data folder) is refused with an error line and keeps its values in memory.
// A lock file that cannot be used (a folder, a file this user may not open) is moved
// aside and made afresh.

#include "engine/platform/Log.hpp"
#include "engine/platform/SettingsStore.hpp"

#include <filesystem>
#include <map>
#include <string>

namespace ember {

class FileSettingsStore : public SettingsStore {
public:
    using Map = std::map<std::string, int32_t, std::less<>>;

    // The log must outlive the store.
    FileSettingsStore(std::filesystem::path path, Log& log);
    ~FileSettingsStore() override;

    // Failures are logged at error level; the values stay in memory.
    void Flush() override;

    std::optional<std::string> SaveProblem() const override { return saveProblem_; }

    const std::filesystem::path& Path() const { return path_; }
    const Map& Values() const { return values_; }
    SettingsStore::Values All() const override { return values_; }

protected:
    std::optional<int32_t> Find(std::string_view key) const override;
    void Store(std::string_view key, int32_t value) override;
    void EraseAll() override { values_.clear(); }

private:
    void Load();
    void SetAside(const std::string& reason);
    bool HoldWriterLock();
    void NotSaved(const std::string& why);
    void RemoveLeftoverTemporaries();

    std::filesystem::path path_;
    Log& log_;
    Map values_;
    int lockFd_ = -1;
    bool refused_ = false;
    std::optional<std::string> lockProblem_;
    std::optional<std::string> saveProblem_;
    unsigned tempCounter_ = 0;
};

// Empty when the text is a JSON object of 32-bit integers (read into `out`), else why
// it is not: how a settings file is read.
std::string ParseSettingsText(const std::string& text, FileSettingsStore::Map& out);

}  // namespace ember
