/*
 * Fills the fields from the settings store in Awake and keeps the two in step afterwards. The
 * setters for money, skins and levels change the field first and then call the matching Save
 * method, which takes no argument and writes whatever the field holds, so that order matters. The
 * Load methods go the other way and overwrite the field with the stored value or its default. The
 * money and level getters go through Load, so they pick up a value that something else has put in
 * the store.
 */
#include "game/flow/VariablesSaver.hpp"

#include "engine/Engine.hpp"
#include "engine/platform/Input.hpp"
#include "engine/scene/ComponentRegistry.hpp"

#include <string>

namespace emberlane {

namespace {

ember::SettingsStore& Store() { return ember::Engine::Current().Settings(); }

// An absent key gives the default, which is not written back.
int32_t Read(std::string_view key, int32_t fallback) {
    ember::SettingsStore& s = Store();
    // Asking Has first keeps a stored 0 apart from an absent key: for the opening skin index a
    // stored 0 gives 0, while no entry gives the default 1.
    return s.Has(key) ? s.Get(key) : fallback;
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
    // The sum starts from the memory copy, without reading the store again: with 50 held, adding
    // 20 writes 70. A negative value subtracts.
    _currentMoney += value;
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
