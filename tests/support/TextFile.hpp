#pragma once
// A whole file as text, byte for byte (empty when it cannot be read), for tests that
// compare traces, scenes and saved settings.
#include <filesystem>
#include <string>

namespace ember::test {

std::string ReadText(const std::filesystem::path& path);

} // namespace ember::test
