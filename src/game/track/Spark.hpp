#pragma once
// A spark along the lanes: the first collider that enters it announces a temporary
// speed-up (SPEED_UP). The spark does not hide itself and plays no effect; the lane
// runner and the flame's animation react to the message.
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"

#include <cstdio>
#include <string>

namespace ember {
class Collider;
}

namespace emberlane {

class Spark final : public ember::Component {
    EMBER_COMPONENT(Spark)
public:
    // A speed factor and how long it lasts; a spark's own record rides in its message
    // (a spark fires once), and receivers only read it.
    class SpeedModifier final : public ember::RefTarget {
    public:
        SpeedModifier(float speedMultiplier_, float multiplyingDuration_)
            : speedMultiplier(speedMultiplier_), multiplyingDuration(multiplyingDuration_) {}

        // How the trace shows the payload: "speed x1.3 for 2 s".
        std::string Describe() const override {
            char buf[64];
            std::snprintf(buf, sizeof buf, "speed x%.9g for %.9g s", static_cast<double>(speedMultiplier),
                          static_cast<double>(multiplyingDuration));
            return buf;
        }

        float speedMultiplier;
        float multiplyingDuration;
    };

    void VisitFields(ember::FieldVisitor& v) override;
    void VisitNeeds(ember::SceneNeeds& n) const override;

    bool IsActivated() const { return _isActivated; }

protected:
    void Start() override;

private:
    void TriggerAction();

    float _speedMultiplier = 1.3f;
    float _multiplyingDuration = 2;
    bool _isActivated = false;
    // Made with the spark, so the message it sends in a running frame allocates nothing.
    SpeedModifier _modifier{1, 0};
};

} // namespace emberlane
