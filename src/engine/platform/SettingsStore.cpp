#include "engine/platform/SettingsStore.hpp"

namespace ember {

void SettingsStore::Set(std::string_view key, int32_t value) {
    Store(key, value);
    // After storing, so an observer that reads the store back sees the new value.
    if (writeObserver_) writeObserver_(key, value);
}

void SettingsStore::DeleteAll() {
    EraseAll();
    if (deleteAllObserver_) deleteAllObserver_();
}

}  // namespace ember
