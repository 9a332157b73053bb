/*
 * Keeps one process-wide table from class name to factory, which registrars fill during static
 * initialisation and Create reads.
 */
#include "engine/scene/ComponentRegistry.hpp"

#include "engine/camera/Camera.hpp"

namespace ember {

ComponentRegistry& ComponentRegistry::Instance() {
    // Built on the first call, so registrars in other source files can run in whatever order.
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Register(std::string_view name, Factory factory) {
    // Registering a name again replaces its earlier factory.
    factories_[std::string(name)] = factory;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second();
}

bool ComponentRegistry::Knows(std::string_view name) const { return factories_.contains(name); }

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : factories_) out.push_back(k);
    return out;
}

EMBER_REGISTER_COMPONENT(Camera);

} // namespace ember
