#pragma once
// The five message classes of the game and their type codes. The numeric values are
// part of the trace format and must not change.
#include "engine/reactive/Message.hpp"
#include "engine/scene/Component.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace emberlane {

using ember::Component;
using ember::Payload;

namespace detail {
template <class Enum, std::size_t N>
std::string_view NameOf(Enum value, const std::array<std::string_view, N>& names) {
    const auto i = static_cast<std::size_t>(value);
    return i < N ? names[i] : std::string_view("?");
}
} // namespace detail

// Declares a message class with its nested enumeration `Type`; `...` are the codes.
#define EMBERLANE_MESSAGE(Cls, TypeEnum, ...)                                                          \
    class Cls final : public ember::Message {                                                           \
    public:                                                                                             \
        enum class TypeEnum : int32_t { __VA_ARGS__ };                                                  \
        using Type = TypeEnum;                                                                          \
        Cls(Component* sender_, Type type_, Payload data_ = {}) : Message(sender_, data_), type(type_) {} \
        Type type;                                                                                      \
        static constexpr std::string_view kClassName = #Cls;                                            \
        static std::string_view NameOfType(Type t);                                                     \
        std::string_view ClassName() const override { return kClassName; }                              \
        std::string_view TypeName() const override { return NameOfType(type); }                         \
        int TypeCode() const override { return static_cast<int>(type); }                               \
    };

// The enumeration names are the members of the class: GameMessage::GameMessageType.
EMBERLANE_MESSAGE(GameMessage, GameMessageType, START_GAME = 0, FINISH_GAME_START = 1, FINISH_GAME_FINISH = 2,
                  END_GAME = 3, FINISH_SCREEN_SHOW = 4, SKIN_CHOSEN = 5)
EMBERLANE_MESSAGE(FireMessage, FireMessageType, SUBSCRIBE_FIRE = 0, INCREASE_FIRE = 1, DECREASE_FIRE = 2,
                  FIRE_EXTINGUISHED = 3, RAGE_START = 4, RAGE_END = 5, SPEED_UP = 6)
EMBERLANE_MESSAGE(InputMessage, InputMessageType, INPUT_X_CHANGED = 0)
EMBERLANE_MESSAGE(MoneyMessage, MoneyMessageType, ADD_MONEY = 0, SUBSTRACT_MONEY = 1)
EMBERLANE_MESSAGE(CompletionProgressMessage, CompletionProgressMessageType, PLAYER_TRANSFORM = 0, END_POSITION = 1)

#undef EMBERLANE_MESSAGE

// True when the sender's object carries a component of class T (a derived class counts).
template <class T>
bool SenderCarries(const ember::Message& m) {
    Component* c = m.sender.Get();
    return c && c->GetComponent<T>() != nullptr;
}

} // namespace emberlane
