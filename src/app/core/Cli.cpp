#include "app/core/Cli.hpp"

#include <cstdio>
#include <string>

namespace emberlane {

int RunCli(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: emberlane sim|play [options]  (emberlane --help)\n");
        return 2;
    }
    (void)argv;
    return 0;
}

} // namespace emberlane
