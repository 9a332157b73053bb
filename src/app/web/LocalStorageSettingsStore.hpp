#pragma once
// The browser's settings backend: the integers live in the page's localStorage under
// "emberlane:" keys, read once at start-up and written through at every Flush, so a
// closed tab keeps everything that was flushed. A value the browser refuses (storage
// full) stays unsaved in memory and is written at the next flush.
#include "engine/platform/SettingsStore.hpp"

#include <map>
#include <set>
#include <string>

namespace emberlane {

class LocalStorageSettingsStore : public ember::SettingsStore {
public:
    static constexpr const char* kPrefix = "emberlane:";

    LocalStorageSettingsStore();
    void Flush() override;
    std::optional<std::string> SaveProblem() const override { return saveProblem_; }
    Values All() const override { return values_; }

protected:
    std::optional<int32_t> Find(std::string_view key) const override;
    void Store(std::string_view key, int32_t value) override;
    void EraseAll() override;

private:
    std::map<std::string, int32_t, std::less<>> values_;
    std::set<std::string, std::less<>> dirty_;
    bool wiped_ = false; // DeleteAll since the last Flush: storage still holds the old keys
    std::optional<std::string> saveProblem_;
};

} // namespace emberlane
