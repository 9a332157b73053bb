/*
 * Turns the message type codes into the names that each message's TypeName() returns, with one
 * table per message class. The code itself is the index, so a table must list its names in the
 * numeric order of its enumeration in the header. The shared helper answers "?" for a code beyond
 * the table.
 */
#include "game/core/Messages.hpp"

namespace emberlane {

std::string_view GameMessage::NameOfType(Type t) {
    static constexpr std::array<std::string_view, 6> names{"START_GAME",         "FINISH_GAME_START", "FINISH_GAME_FINISH",
                                                           "END_GAME",           "FINISH_SCREEN_SHOW", "SKIN_CHOSEN"};
    return detail::NameOf(t, names);
}

std::string_view FireMessage::NameOfType(Type t) {
    // RAGE_START is 4 and so reads the fifth entry; a name out of place would mislabel the codes
    // around it.
    static constexpr std::array<std::string_view, 7> names{"SUBSCRIBE_FIRE", "INCREASE_FIRE", "DECREASE_FIRE",
                                                           "FIRE_EXTINGUISHED", "RAGE_START", "RAGE_END", "SPEED_UP"};
    return detail::NameOf(t, names);
}

std::string_view InputMessage::NameOfType(Type t) {
    static constexpr std::array<std::string_view, 1> names{"INPUT_X_CHANGED"};
    return detail::NameOf(t, names);
}

std::string_view MoneyMessage::NameOfType(Type t) {
    static constexpr std::array<std::string_view, 2> names{"ADD_MONEY", "SUBSTRACT_MONEY"};
    return detail::NameOf(t, names);
}

std::string_view CompletionProgressMessage::NameOfType(Type t) {
    static constexpr std::array<std::string_view, 2> names{"PLAYER_TRANSFORM", "END_POSITION"};
    return detail::NameOf(t, names);
}

} // namespace emberlane
