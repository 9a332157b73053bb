#pragma once
// Trace records of what the player sees of named objects (`emberlane sim --watch`).
#include "app/core/Trace.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace emberlane {

struct WatchSpec {
    std::string path; // scene path, as GameObject::Path() gives it
};

void AddWatchProbes(Trace& trace, ember::Engine& engine, std::vector<WatchSpec> watches);

} // namespace emberlane
