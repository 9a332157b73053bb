#pragma once
// A scene, prefab or build file that cannot be loaded. The message names the file and
// the JSON path of the offending value: "levels/level3.json: /objects/4/components/0/_speed: expected a number, got \"x\"".
// A file with several problems carries them all, in the order found; what() is the first.
#include <stdexcept>
#include <string>
#include <vector>

namespace ember {

class SceneError : public std::runtime_error {
public:
    explicit SceneError(const std::string& problem) : std::runtime_error(problem), problems_{problem} {}
    // At least one problem.
    explicit SceneError(std::vector<std::string> problems)
        : std::runtime_error(problems.empty() ? std::string("unknown problem") : problems.front()),
          problems_(std::move(problems)) {}

    const std::vector<std::string>& Problems() const { return problems_; }

private:
    std::vector<std::string> problems_;
};

} // namespace ember
