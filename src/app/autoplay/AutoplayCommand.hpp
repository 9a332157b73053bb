#pragma once
// `emberlane autoplay`: the autopilot plays one level headless, prints how it went and
// writes the input script it played, which `emberlane sim --input` replays.
#include <string>
#include <vector>

namespace emberlane {

int RunAutoplay(const std::vector<std::string>& args, const std::string& assets);
const char* AutoplayHelp();

} // namespace emberlane
