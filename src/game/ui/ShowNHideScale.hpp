#pragma once
// Makes its own object appear by growing it uniformly from nothing to a target size,
// and disappear by shrinking it back, linearly in time. Every call starts a routine of
// its own and nothing guards against overlaps: when two run, the one stepped last in a
// frame decides what is drawn (a flying coin starts shrinking while it still grows).
#include "engine/scene/Component.hpp"

namespace emberlane {

class ShowNHideScale final : public ember::Component {
    EMBER_COMPONENT(ShowNHideScale)
public:
    void VisitFields(ember::FieldVisitor& v) override;

    void Show();
    void Hide();
    // Grows to `scale`, holds for the growth time, shrinks to nothing.
    void FullCycle(float scale);
    float GetSecsToAppear() const { return _secsToAppear; }
    void SetSecsToDisappear(float time) { _secsToDisappear = time; }

private:
    float _secsToAppear = 0.5f;
    float _secsToDisappear = 0.5f;
    float _targetScale = 1;
};

} // namespace emberlane
