#pragma once
// Which fire messages are hits the player should feel: an obstacle's knock (a gap is a
// fall, not a knock) or a lantern of another colour.
#include "game/core/Messages.hpp"
#include "game/track/GapObstacle.hpp"
#include "game/track/Lantern.hpp"
#include "game/track/Obstacle.hpp"

namespace emberlane {

inline bool IsHit(const FireMessage& m) {
    if (m.type != FireMessage::Type::DECREASE_FIRE) return false;
    return (SenderCarries<Obstacle>(m) && !SenderCarries<GapObstacle>(m)) || SenderCarries<Lantern>(m);
}

// A lantern of the flame's colour fed it.
inline bool IsFeed(const FireMessage& m) {
    return m.type == FireMessage::Type::INCREASE_FIRE && SenderCarries<Lantern>(m);
}

} // namespace emberlane
