#pragma once
// The one place where the game's progress touches the stored settings: the seven keys,
// an in-memory copy filled from the store at creation, and setters that write through
// and flush at once. One per scene; the next scene's copy starts again from the store.
#include "game/core/MonoSingleton.hpp"

#include <cstdint>
#include <string_view>

namespace emberlane {

class VariablesSaver final : public MonoSingleton<VariablesSaver> {
    EMBER_COMPONENT(VariablesSaver)
public:
    static constexpr std::string_view MoneyVariable = "Money";
    static constexpr std::string_view CurrentLevelVariable = "Current level";
    static constexpr std::string_view PreviousLevelVariable = "Previous level";
    static constexpr std::string_view CurrentSkinIndexVariable = "Current skin index";
    static constexpr std::string_view OpeningSkinIndexVariable = "Opening skin index";
    static constexpr std::string_view OpeningSkinProgressVariable = "Opening skin progress";
    static constexpr std::string_view NextSkinVariable = "Next skin";

    void AddMoney(int32_t value);
    void SetMoney(int32_t value);
    void SetCurrentSkinIndex(int32_t value);
    void SetOpeningSkinIndex(int32_t value);
    void SetOpeningSkinProgress(int32_t value);
    void SetNextSkin(int32_t value);

    // The skin getters answer from memory: their readers run at the first frame, when
    // the copy is fresh.
    int32_t GetCurrentSkin() const { return _currentSkinIndex; }
    int32_t GetOpeningSkinIndex() const { return _openingSkinIndex; }
    int32_t GetOpeningSkinProgress() const { return _openingSkinProgress; }
    int32_t GetNextSkin() const { return _nextSkin; }

    // These read the store again on every call and refresh the copy.
    int32_t GetMoney();
    int32_t GetCurrentLevel();
    int32_t GetPreviousLevel();

    // One argument: the previous level is taken as level - 1.
    void ChangeLevel(int32_t level);
    void ChangeLevel(int32_t currentLevel, int32_t previousLevel);

    // Money and levels back to their defaults in memory only; the skin copy stays.
    void SetAllToDefaults();
    // Wipes the whole store, then SetAllToDefaults.
    void Nullify();

    int32_t LoadMoney();
    int32_t LoadCurrentLevel();
    int32_t LoadPreviousLevel();
    int32_t LoadCurrentIndex();
    int32_t LoadOpeningIndex();
    int32_t LoadOpeningProgress();
    int32_t LoadNextSkin();

    void SaveMoney();
    void SaveLevels();
    void SaveCurrentSkinIndex();
    void SaveOpeningSkinIndex();
    void SaveOpeningSkinProgress();
    void SaveNextSkinIndex();

    // The memory copy as it stands, without touching the store.
    struct Copy {
        int32_t money, currentLevel, previousLevel, currentSkinIndex, openingSkinIndex, openingSkinProgress,
            nextSkin;
        bool operator==(const Copy&) const = default;
    };
    Copy MemoryCopy() const {
        return {_currentMoney,     _currentLevel,        _previousLevel, _currentSkinIndex,
                _openingSkinIndex, _openingSkinProgress, _nextSkin};
    }

    void VisitOperations(ember::OperationVisitor& v) override {
        v("Nullify", [this] { Nullify(); });
    }

protected:
    void Awake() override;
    void Update() override;

private:
    int32_t _currentMoney = 0;
    int32_t _currentLevel = 0;
    int32_t _previousLevel = 0;
    int32_t _currentSkinIndex = 0;
    int32_t _openingSkinIndex = 0;
    int32_t _openingSkinProgress = 0;
    int32_t _nextSkin = 0;

    const int32_t _defaultMoney = 0;
    const int32_t _defaultLevel = 1;
    const int32_t _defaultPreviousLevel = -1;
    const int32_t _defaultCurrentSkinIndex = 0;
    const int32_t _defaultOpeningSkinIndex = 1;
    const int32_t _defaultOpeningSkinProgress = 0;
    const int32_t _defaultSkinIndex = -1;
};

} // namespace emberlane
