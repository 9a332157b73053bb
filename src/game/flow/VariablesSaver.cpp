#include "game/flow/VariablesSaver.hpp"

#include "engine/Engine.hpp"
#include "engine/platform/Input.hpp"
#include "engine/scene/ComponentRegistry.hpp"

#include <algorithm>
#include <string>

namespace emberlane {

namespace {

ember::SettingsStore& Store() { return ember::Engine::Current().Settings(); }

// What the game can use of each key: a stored value outside it (a hand-edited or
// damaged store, or one a later step would overflow) is treated like a corrupt value.
struct Range {
    int32_t min, max;
};
constexpr int32_t kMaxLevel = 1'000'000;
constexpr int32_t kMaxSkin = 1'000;
constexpr int32_t kMaxMoney = 1'000'000'000;

Range RangeOf(std::string_view key) {
    if (key == VariablesSaver::MoneyVariable) return {0, kMaxMoney};
    if (key == VariablesSaver::CurrentLevelVariable) return {1, kMaxLevel};
    if (key == VariablesSaver::PreviousLevelVariable) return {-1, kMaxLevel};
    if (key == VariablesSaver::OpeningSkinProgressVariable) return {0, 100};
    if (key == VariablesSaver::NextSkinVariable) return {-1, kMaxSkin};
    return {0, kMaxSkin}; // the current and the opening skin index
}

void WriteAndFlush(std::string_view key, int32_t value);

// An absent key gives the default, which is not written back. A value out of range is
// reported and replaced by the default in the store, so it is reported once.
int32_t Read(std::string_view key, int32_t fallback) {
    ember::SettingsStore& s = Store();
    if (!s.Has(key)) return fallback;
    const int32_t value = s.Get(key);
    const Range range = RangeOf(key);
    if (value >= range.min && value <= range.max) return value;
    ember::GameLog().Error("Stored \"" + std::string(key) + "\" is " + std::to_string(value) + ", outside " +
                           std::to_string(range.min) + " to " + std::to_string(range.max) + "; using " +
                           std::to_string(fallback) + " instead");
    WriteAndFlush(key, fallback);
    return fallback;
}

void WriteAndFlush(std::string_view key, int32_t value) {
    Store().Set(key, value);
    Store().Flush();
}

} // namespace

void VariablesSaver::Awake() {
    // This override hides the base class's Awake, which runs for this component only because it is
    // called here.
    MonoSingleton::Awake();
    LoadMoney();
    LoadCurrentLevel();
    LoadPreviousLevel();
    LoadCurrentIndex();
    LoadOpeningIndex();
    LoadOpeningProgress();
    LoadNextSkin();
    auto& log = ember::GameLog();
    log.Info("Current Money: " + std::to_string(_currentMoney));
    log.Info("Current Level: " + std::to_string(_currentLevel));
    log.Info("Current Skin: " + std::to_string(_currentSkinIndex));
    // The opening skin, the one being unlocked, is what "next" means to a player.
    log.Info("Next Skin: " + std::to_string(_openingSkinIndex));
}

void VariablesSaver::Update() {
    if (ember::Engine::Current().Input().KeyDown(ember::Key::N)) Nullify();
}

int32_t VariablesSaver::LoadMoney() { return _currentMoney = Read(MoneyVariable, _defaultMoney); }
int32_t VariablesSaver::LoadCurrentLevel() { return _currentLevel = Read(CurrentLevelVariable, _defaultLevel); }
int32_t VariablesSaver::LoadPreviousLevel() {
    return _previousLevel = Read(PreviousLevelVariable, _defaultPreviousLevel);
}
int32_t VariablesSaver::LoadCurrentIndex() {
    return _currentSkinIndex = Read(CurrentSkinIndexVariable, _defaultCurrentSkinIndex);
}
int32_t VariablesSaver::LoadOpeningIndex() {
    return _openingSkinIndex = Read(OpeningSkinIndexVariable, _defaultOpeningSkinIndex);
}
int32_t VariablesSaver::LoadOpeningProgress() {
    return _openingSkinProgress = Read(OpeningSkinProgressVariable, _defaultOpeningSkinProgress);
}
int32_t VariablesSaver::LoadNextSkin() { return _nextSkin = Read(NextSkinVariable, _defaultSkinIndex); }

void VariablesSaver::SaveMoney() { WriteAndFlush(MoneyVariable, _currentMoney); }
void VariablesSaver::SaveLevels() {
    // Both keys are set before the single flush, so this method never flushes a new current level
    // beside an outdated previous one.
    Store().Set(CurrentLevelVariable, _currentLevel);
    Store().Set(PreviousLevelVariable, _previousLevel);
    Store().Flush();
}
void VariablesSaver::SaveCurrentSkinIndex() { WriteAndFlush(CurrentSkinIndexVariable, _currentSkinIndex); }
void VariablesSaver::SaveOpeningSkinIndex() { WriteAndFlush(OpeningSkinIndexVariable, _openingSkinIndex); }
void VariablesSaver::SaveOpeningSkinProgress() {
    WriteAndFlush(OpeningSkinProgressVariable, _openingSkinProgress);
}
void VariablesSaver::SaveNextSkinIndex() { WriteAndFlush(NextSkinVariable, _nextSkin); }

void VariablesSaver::AddMoney(int32_t value) {
    // Saturates at the stored range's end rather than wrap to a debt.
    const int64_t sum = int64_t{_currentMoney} + value;
    _currentMoney = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, kMaxMoney));
    SaveMoney();
}
void VariablesSaver::SetMoney(int32_t value) {
    _currentMoney = value;
    SaveMoney();
}
void VariablesSaver::SetCurrentSkinIndex(int32_t value) {
    _currentSkinIndex = value;
    SaveCurrentSkinIndex();
}
void VariablesSaver::SetOpeningSkinIndex(int32_t value) {
    _openingSkinIndex = value;
    SaveOpeningSkinIndex();
}
void VariablesSaver::SetOpeningSkinProgress(int32_t value) {
    _openingSkinProgress = value;
    SaveOpeningSkinProgress();
}
void VariablesSaver::SetNextSkin(int32_t value) {
    _nextSkin = value;
    SaveNextSkinIndex();
}

int32_t VariablesSaver::GetMoney() { return LoadMoney(); }
int32_t VariablesSaver::GetCurrentLevel() { return LoadCurrentLevel(); }
int32_t VariablesSaver::GetPreviousLevel() { return LoadPreviousLevel(); }

// ChangeLevel(5) stores 5 and 4. SceneTransition uses the two-argument form instead, because the
// transfer draw compares the previous value with build indexes, and past the last level scene
// those no longer match level numbers.
void VariablesSaver::ChangeLevel(int32_t level) { ChangeLevel(level, level - 1); }
void VariablesSaver::ChangeLevel(int32_t currentLevel, int32_t previousLevel) {
    _currentLevel = currentLevel;
    _previousLevel = previousLevel;
    SaveLevels();
}

void VariablesSaver::SetAllToDefaults() {
    _currentMoney = _defaultMoney;
    _currentLevel = _defaultLevel;
    _previousLevel = _defaultPreviousLevel;
}

void VariablesSaver::Nullify() {
    Store().DeleteAll();
    // The wipe reaches the disk now: a debug reset that a quit could undo would leave
    // the player on a level the running game no longer shows.
    Store().Flush();
    // Assigns the fields without saving them, so the keys stay absent. The next read of money or a
    // level then arrives at these same defaults through the fallback in Read.
    SetAllToDefaults();
}

EMBER_REGISTER_COMPONENT(VariablesSaver);

} // namespace emberlane
