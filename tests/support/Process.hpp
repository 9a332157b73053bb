#pragma once
// Runs a child process and collects its exit status and output, for tests of the
// command-line tools.
#include <filesystem>
#include <string>
#include <vector>

namespace ember::test {

struct ProcessResult {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {});
// The same as the unprivileged user "nobody" when the tests run as root, so that
// permission bits mean what they mean to a player (root reads a file of mode 000).
ProcessResult RunProcessAsNobody(const std::string& program, const std::vector<std::string>& args);
// A fresh folder under the system's temporary folder.
std::filesystem::path TempDir();

} // namespace ember::test
