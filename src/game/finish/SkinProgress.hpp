#pragma once
// The unlock progress of the next flame skin on the win screen. Each won level adds a
// fixed share; at 100 % the skin is unlocked when the level is left and the next one
// starts from 0. The stored values change only on END_GAME, so a player who leaves the
// app from the win screen keeps what was stored before.
#include "engine/math/AnimationCurve.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/scene/Component.hpp"

#include <cstdint>

namespace emberlane {

class Bumper;
class ConeProgress;

class SkinProgress final : public ember::Component {
    EMBER_COMPONENT(SkinProgress)
public:
    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    // Grows the bar by one win's share, on the shared runner.
    void AddProgress();
    // Completes a full bar's unlock and stores the opening skin and its progress.
    void SaveProgress();

    int32_t UnlockingIndex() const { return _unlockingIndex; }
    int32_t UnlockingProgress() const { return _unlockingProgress; }
    // Every skin is already the player's: a filling bar promises nothing new.
    bool AllUnlocked() const { return _currentSkinIndexes >= _skinsCount - 1; }

protected:
    void Start() override;

private:
    ember::Routine AddingProgress(ConeProgress& view);

    ember::Ref<ConeProgress> _progressView;
    int32_t _unlockAddProgress = 33;
    float _addingTime = 1.5f;
    ember::AnimationCurve _addingCurve;
    int32_t _skinsCount = 2;
    int32_t _unlockingIndex = 0;
    int32_t _unlockingProgress = 0;
    int32_t _currentSkinIndexes = 0;
    ember::Ref<Bumper> _bumper;
};

} // namespace emberlane
