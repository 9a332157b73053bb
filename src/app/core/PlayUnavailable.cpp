// The headless build has no window; `emberlane play` says so. The windowed build
// replaces this with the desktop front end (EMBERLANE_HAS_WINDOW).
#include <cstdio>
#include <string>
#include <vector>

#ifndef EMBERLANE_HAS_WINDOW
namespace emberlane {
int RunPlay(const std::vector<std::string>&, const std::string&) {
    std::fprintf(stderr, "emberlane play: this build has no window (configure with EMBERLANE_RENDER=ON)\n");
    return 2;
}
} // namespace emberlane
#endif
