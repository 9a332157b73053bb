/*
 * Keeps settings in a map; a missing key yields no value, leaving the fallback to the base class.
 */
#include "engine/platform/MemorySettingsStore.hpp"

namespace ember {

std::optional<int32_t> MemorySettingsStore::Find(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemorySettingsStore::Store(std::string_view key, int32_t value) {
    // Looking up by view first builds a string only for new keys.
    const auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
}

}  // namespace ember
