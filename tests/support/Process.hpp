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
// A fresh folder under the system's temporary folder.
std::filesystem::path TempDir();

} // namespace ember::test
