/*
 * Lets a component be created from its name alone. The macro defines a static registrar whose
 * constructor stores a factory under the class's kTypeName, and Create later calls that factory
 * and hands ownership to the caller.
 */
#pragma once
// Component classes by name, for scene files. Each component's .cpp registers itself:
//   EMBER_REGISTER_COMPONENT(FireKeeper);
#include "engine/scene/Component.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ember {

class ComponentRegistry {
public:
    using Factory = std::unique_ptr<Component> (*)();
    static ComponentRegistry& Instance();

    void Register(std::string_view name, Factory factory);
    std::unique_ptr<Component> Create(std::string_view name) const; // null when unknown
    bool Knows(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    // The transparent comparison lets lookups take a string_view without building a std::string.
    std::map<std::string, Factory, std::less<>> factories_;
};

namespace detail {
template <class T>
struct ComponentRegistrar {
    ComponentRegistrar() {
        ComponentRegistry::Instance().Register(T::kTypeName, [] { return std::unique_ptr<Component>(new T()); });
    }
};
} // namespace detail

// The name is pasted into a variable's name, so pass it unqualified.
#define EMBER_REGISTER_COMPONENT(ClassName) \
    static const ::ember::detail::ComponentRegistrar<ClassName> kRegistrar_##ClassName {}

} // namespace ember
