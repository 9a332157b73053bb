#pragma once
// Keeps a UI image turning slowly about its own z axis and breathing between two sizes
// until told to stop; an optional scale show/hide pops it in before and out after.
#include "engine/scene/Component.hpp"

namespace emberlane {

class ShowNHideScale;

class SpinningImage final : public ember::Component {
    EMBER_COMPONENT(SpinningImage)
public:
    void VisitFields(ember::FieldVisitor& v) override;

    // Starts a spinning routine of its own; an earlier one still running keeps running.
    void StartSpining();
    // The running routine notices on its next step.
    void StopSpining() { _isSpinning = false; }

    bool IsSpinning() const { return _isSpinning; }

private:
    ember::Routine Spining();

    float _originScale = 0;
    float _maxScale = 0;
    float _scaleStep = 0;
    float _rotationSpeed = -4;
    ember::Ref<ShowNHideScale> _hider;
    ember::Subscription _spiningRoutine;
    bool _isSpinning = false;
};

} // namespace emberlane
