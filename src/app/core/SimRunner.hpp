#pragma once
#include "app/core/SimOptions.hpp"

#include <string>

namespace emberlane {

// Runs `emberlane sim`; returns the exit status (0 done, 2 bad input). Errors are one
// line on standard error.
int RunSim(const SimOptions& options);

} // namespace emberlane
