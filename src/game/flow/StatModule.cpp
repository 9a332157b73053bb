/*
 * Measures play time between the start and finish messages and turns each message into an
 * analytics progression event. Start lets Initialize decide whether this instance is the one that
 * stays, and a duplicate never subscribes, so it adds no second report. LevelStart zeroes the
 * timer, Update adds frame time while a level runs, and LevelFinish reads the total for its event
 * before stopping the count. The level number is fetched from the VariablesSaver at each message
 * instead of being kept, because this module outlives the scenes it reports on.
 */
#include "game/flow/StatModule.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/Messages.hpp"
#include "game/flow/VariablesSaver.hpp"

#include <cmath>

namespace emberlane {

void StatModule::Start() {
    // A duplicate only says it ran: subscribing would let it report the level it is
    // dropped from before the end of the frame removes it.
    if (Initialize()) {
        auto& bus = ember::Bus();
        bus.Receive<GameMessage>()
            .Where([](const GameMessage& m) { return m.type == GameMessage::Type::START_GAME; })
            .Subscribe([this](const GameMessage&) { LevelStart(); })
            .AddTo(*this);
        bus.Receive<GameMessage>()
            .Where([](const GameMessage& m) { return m.type == GameMessage::Type::FINISH_GAME_FINISH; })
            .Subscribe([this](const GameMessage& m) { LevelFinish(m.data.ToBool()); })
            .AddTo(*this);
    }
    ember::GameLog().Info("Stat module has been initialized");
}

bool StatModule::Initialize() {
    // A repeated call on the registered instance passes this check and runs the setup again,
    // clearing the timer.
    if (StatModule* live = instance_.Get(); live && live != this) {
        Object().GetScene().Destroy(Object());
        return false;
    }
    instance_ = ember::Ref<StatModule>(this);
    // Only a root survives a load on its own; a kept child would lose its parent.
    GetTransform().SetParent(nullptr);
    Object().KeepAcrossLoads();
    // Comes after the duplicate check, so a module from a later scene does not start the client
    // again.
    ember::Engine::Current().GetAnalytics().Initialize();
    _isGameStart = false;
    _playTimer = 0;
    return true;
}

void StatModule::Update() {
    if (_isGameStart) _playTimer += ember::Time().deltaTime;
}

bool StatModule::CurrentLevel(int32_t& level) {
    VariablesSaver* saver = VariablesSaver::Instance();
    if (!saver) {
        ember::GameLog().Info("Level Manager wasn't found by Stat Module. Probably the current scene is Transfer Scene");
        ember::GameLog().Error("Stat Module: the scene has no VariablesSaver to read the level from");
        return false;
    }
    level = saver->GetCurrentLevel();
    return true;
}

void StatModule::LevelStart() {
    ember::GameLog().Info("Level start registered in Stat Module");
    // Without a level number only the event is dropped; the timer below starts regardless.
    if (int32_t level = 0; CurrentLevel(level)) LevelStartEvent(level);
    _isGameStart = true;
    _playTimer = 0;
}

void StatModule::LevelFinish(bool isWin) {
    ember::GameLog().Info("Level finish registered in Stat Module");
    if (int32_t level = 0; CurrentLevel(level)) LevelFinishEvent(level, isWin);
    // Stops the count but leaves the total in _playTimer, readable until the next start clears it.
    _isGameStart = false;
}

void StatModule::LevelStartEvent(int32_t level) {
    ember::Engine::Current().GetAnalytics().ProgressionEvent(ember::ProgressionStatus::Start,
                                                             "Level_" + std::to_string(level));
}

void StatModule::LevelFinishEvent(int32_t level, bool isWin) {
    ember::Engine::Current().GetAnalytics().ProgressionEvent(
        isWin ? ember::ProgressionStatus::Complete : ember::ProgressionStatus::Fail, "Level_" + std::to_string(level),
        "PlayTime_" + std::to_string(RoundPlayTime(_playTimer)));
}

int32_t StatModule::RoundPlayTime(float seconds) {
    // Written out rather than left to the floating-point rounding mode.
    const double whole = std::floor(static_cast<double>(seconds));
    const double rest = static_cast<double>(seconds) - whole;
    auto n = static_cast<int64_t>(whole);
    // Widening a float to double is exact, so a half really compares equal to 0.5. For 7.5 the
    // floor 7 is odd and goes up to 8; for 8.5 the floor 8 is even and stays.
    if (rest > 0.5 || (rest == 0.5 && n % 2 != 0)) ++n;
    return static_cast<int32_t>(n);
}

EMBER_REGISTER_COMPONENT(StatModule);

} // namespace emberlane
