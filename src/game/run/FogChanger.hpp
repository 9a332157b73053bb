#pragma once
// Changes the distance at which the scene's fog becomes opaque once a level is won, so
// the world opens up behind the celebration. A lost level keeps its fog.
#include "engine/scene/Component.hpp"

namespace emberlane {

class FogChanger final : public ember::Component {
    EMBER_COMPONENT(FogChanger)
public:
    void VisitFields(ember::FieldVisitor& v) override {
        v("_endValue", _endValue);
        v("_changeTime", _changeTime);
    }

    void Activate(bool isWin);

protected:
    void Start() override;

private:
    ember::Routine Changing();

    float _endValue = 0;
    float _changeTime = 1;
};

} // namespace emberlane
