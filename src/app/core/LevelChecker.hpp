#pragma once
// `emberlane check`: loads scene files the way the game does and reports every
// problem a designer should fix before playing them (load errors, unknown materials).
#include <string>
#include <vector>

namespace emberlane {

// Returns the problems found, one line each, "FILE: message"; empty when all is well.
std::vector<std::string> CheckScenes(const std::string& assets, const std::vector<std::string>& files);
// Every registered component and its serialized fields, as text.
std::string ListComponentFields();
int RunCheck(const std::vector<std::string>& args, const std::string& assets);

} // namespace emberlane
