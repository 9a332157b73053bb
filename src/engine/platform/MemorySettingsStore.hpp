#pragma once
// A settings store that lives only in memory: for tests, and for runs that must
// not touch the player's saved progress.

#include "engine/platform/SettingsStore.hpp"

#include <map>
#include <string>

namespace ember {

class MemorySettingsStore : public SettingsStore {
public:
    using Map = std::map<std::string, int32_t, std::less<>>;

    MemorySettingsStore() = default;
    explicit MemorySettingsStore(Map initial) : values_(std::move(initial)) {}

    void Flush() override { ++flushCount_; }

    int FlushCount() const { return flushCount_; }
    const Map& Values() const { return values_; }
    SettingsStore::Values All() const override { return values_; }

protected:
    std::optional<int32_t> Find(std::string_view key) const override;
    void Store(std::string_view key, int32_t value) override;
    void EraseAll() override { values_.clear(); }

private:
    Map values_;
    int flushCount_ = 0;
};

}  // namespace ember
