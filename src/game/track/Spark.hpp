#pragma once
// A spark along the lanes speeds the runner up for a while. For now this holds the
// record that a spark's SPEED_UP message carries; the pickup itself follows.
#include "engine/scene/Ref.hpp"

#include <cstdio>
#include <string>

namespace emberlane {

class Spark {
public:
    // A speed factor and how long it lasts; a fresh record rides in each message, and
    // receivers only read it.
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
};

} // namespace emberlane
