#pragma once
namespace emberlane {
// Dispatches the subcommands; returns the process exit status.
int RunCli(int argc, char** argv);
} // namespace emberlane
