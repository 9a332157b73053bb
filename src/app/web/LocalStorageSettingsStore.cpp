#include "app/web/LocalStorageSettingsStore.hpp"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

// clang-format off
EM_JS(char*, emberlane_storage_read_all, (const char* prefix), {
    const p = UTF8ToString(prefix);
    const out = {};
    try {
        for (let i = 0; i < localStorage.length; ++i) {
            const k = localStorage.key(i);
            if (k && k.startsWith(p)) out[k.substring(p.length)] = localStorage.getItem(k);
        }
    } catch (e) { /* storage switched off: start empty */ }
    const text = JSON.stringify(out);
    const n = lengthBytesUTF8(text) + 1;
    const ptr = _malloc(n);
    stringToUTF8(text, ptr, n);
    return ptr;
});
// 1 when the value was stored; 0 when the browser refused it (storage full or off).
EM_JS(int, emberlane_storage_write, (const char* prefix, const char* key, int value), {
    try { localStorage.setItem(UTF8ToString(prefix) + UTF8ToString(key), String(value)); return 1; } catch (e) { return 0; }
});
// The page tells the player; "" when saving works again.
EM_JS(void, emberlane_storage_problem, (const char* text), {
    if (typeof Module.onReport === "function") Module.onReport("storage", UTF8ToString(text));
});
EM_JS(int, emberlane_storage_remove_all, (const char* prefix), {
    try {
        const p = UTF8ToString(prefix);
        const doomed = [];
        for (let i = 0; i < localStorage.length; ++i) {
            const k = localStorage.key(i);
            if (k && k.startsWith(p)) doomed.push(k);
        }
        doomed.forEach((k) => localStorage.removeItem(k));
        return 1;
    } catch (e) { return 0; }
});
// clang-format on

namespace emberlane {

LocalStorageSettingsStore::LocalStorageSettingsStore() {
    char* raw = emberlane_storage_read_all(kPrefix);
    // With exceptions off, malformed text gives a discarded value, which fails the object test
    // below and leaves the map empty.
    const nlohmann::json all = nlohmann::json::parse(raw, nullptr, false);
    // The script side allocated this buffer with _malloc, so it is released here once parsed.
    std::free(raw);
    if (!all.is_object()) return;
    for (const auto& [key, value] : all.items()) {
        if (!value.is_string()) continue;
        // Only whole numbers that fit: a hand-edited or foreign entry is ignored.
        const std::string& text = value.get_ref<const std::string&>();
        char* end = nullptr;
        const long long v = std::strtoll(text.c_str(), &end, 10);
        // "12x" stops at the x and is rejected; "3000000000" parses but exceeds INT32_MAX. Text
        // too long even for long long saturates, so it fails the range test too.
        if (text.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) continue;
        values_[key] = static_cast<int32_t>(v);
    }
}

std::optional<int32_t> LocalStorageSettingsStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void LocalStorageSettingsStore::Store(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), value).first;
    else it->second = value;
    dirty_.insert(it->first);
}

void LocalStorageSettingsStore::EraseAll() {
    values_.clear();
    // Writes queued before the wipe are dropped with it; keys stored afterwards become dirty
    // again.
    dirty_.clear();
    wiped_ = true;
}

void LocalStorageSettingsStore::Flush() {
    // A value the browser refuses stays unsaved and is tried again at the next flush;
    // the player hears once that progress is not being kept, and again when it is.
    bool failed = false;
    if (wiped_) {
        if (emberlane_storage_remove_all(kPrefix)) wiped_ = false;
        else failed = true;
    }
    for (auto key = dirty_.begin(); key != dirty_.end();) {
        auto it = values_.find(*key);
        if (it == values_.end() || emberlane_storage_write(kPrefix, key->c_str(), it->second)) key = dirty_.erase(key);
        else {
            failed = true;
            ++key;
        }
    }
    if (failed && !saveProblem_) {
        saveProblem_ = "this browser's storage is full or switched off";
        emberlane_storage_problem("Your progress is not being saved: this browser's storage is full or switched off.");
    } else if (!failed && saveProblem_) {
        saveProblem_.reset();
        emberlane_storage_problem("");
    }
}

} // namespace emberlane
