#pragma once
// Reports the start and the end of every level to the analytics client, with the
// level number and, at the end, the result and the play time. The first module lives
// for the whole run of the app; later ones remove themselves.
#include "engine/scene/Component.hpp"

#include <cstdint>
#include <string>

namespace emberlane {

class StatModule final : public ember::Component {
    EMBER_COMPONENT(StatModule)
public:
    static StatModule* Instance() { return instance_.Get(); }

    // Registration and client start. False for a duplicate, which is on its way out.
    bool Initialize();
    void LevelStart();
    void LevelFinish(bool isWin);
    void LevelStartEvent(int32_t level);
    void LevelFinishEvent(int32_t level, bool isWin);

    bool IsGameStart() const { return _isGameStart; }
    float PlayTimer() const { return _playTimer; }

    // Whole seconds, halves to the even neighbour: 12.5 gives 12, 13.5 gives 14.
    static int32_t RoundPlayTime(float seconds);

protected:
    void Start() override;
    void Update() override;

private:
    // The level number through the scene's saved variables; empty when the scene has
    // none, which is logged.
    bool CurrentLevel(int32_t& level);

    static inline ember::Ref<StatModule> instance_{};
    bool _isGameStart = false;
    float _playTimer = 0;
};

} // namespace emberlane
