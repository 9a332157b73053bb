#pragma once
// The persistent store of signed 32-bit integers by string key, behind which
// the game keeps its progress between runs. Backends supply the storage; this
// base tells the observers (the trace) about every write and every wipe,
// whichever backend is in use.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <optional>
#include <string>
#include <string_view>

namespace ember {

class SettingsStore {
public:
    using WriteObserver = std::function<void(std::string_view key, int32_t value)>;
    using DeleteAllObserver = std::function<void()>;

    virtual ~SettingsStore() = default;

    bool Has(std::string_view key) const { return Find(key).has_value(); }
    int32_t Get(std::string_view key, int32_t fallback = 0) const {
        return Find(key).value_or(fallback);
    }
    // Changes the value in memory; it reaches persistent storage at the next Flush.
    void Set(std::string_view key, int32_t value);
    // Removes every key, not only the game's own.
    void DeleteAll();
    virtual void Flush() = 0;
    // Why the values are not being kept, as of the last Flush: empty when it kept them
    // (or there was none yet). What the player or the caller is told.
    virtual std::optional<std::string> SaveProblem() const { return std::nullopt; }

    using Values = std::map<std::string, int32_t, std::less<>>;
    // Every key and its value, as the game would read them now (a replay starts from these).
    virtual Values All() const = 0;

    // Called after every Set, also when the value does not change. One observer
    // each; an empty function removes it.
    void SetWriteObserver(WriteObserver observer) { writeObserver_ = std::move(observer); }
    void SetDeleteAllObserver(DeleteAllObserver observer) {
        deleteAllObserver_ = std::move(observer);
    }

protected:
    SettingsStore() = default;
    // A copy would share the observers and then diverge from the storage they watch.
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    virtual std::optional<int32_t> Find(std::string_view key) const = 0;
    virtual void Store(std::string_view key, int32_t value) = 0;
    virtual void EraseAll() = 0;

private:
    WriteObserver writeObserver_;
    DeleteAllObserver deleteAllObserver_;
};

}  // namespace ember
