// The emberlane command: `emberlane sim ...` runs a level headless, `emberlane play`
// opens the game window.
#include "app/core/Cli.hpp"

int main(int argc, char** argv) { return emberlane::RunCli(argc, argv); }
