#pragma once
// Base of every message on the bus: who sent it and what it carries. Concrete message
// classes add their own type enumeration and are final, so delivery by exact class
// is decided at compile time.
#include "engine/reactive/Payload.hpp"
#include "engine/scene/Ref.hpp"

#include <string_view>

namespace ember {

class Component;

class Message {
public:
    virtual ~Message() = default;

    Ref<Component> sender;
    Payload data;

    // For the trace and for logs: the class name and the name of the type code.
    virtual std::string_view ClassName() const = 0;
    virtual std::string_view TypeName() const = 0;
    virtual int TypeCode() const = 0;

protected:
    Message(Component* sender_, Payload data_) : sender(sender_), data(data_) {}
    Message(const Message&) = default;
    Message& operator=(const Message&) = default;
};

} // namespace ember
