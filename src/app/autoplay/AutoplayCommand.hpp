#pragma once
// `emberlane autoplay`: the autopilot plays one level headless, prints how it went and
// writes the input script it played, which `emberlane sim --input` replays.
#include <string>
#include <vector>

namespace emberlane {

// `program` is how the binary was called (argv[0]), so the replay command it prints
// runs as it is typed.
int RunAutoplay(const std::vector<std::string>& args, const std::string& assets, const std::string& program = "emberlane");
const char* AutoplayHelp();

} // namespace emberlane
