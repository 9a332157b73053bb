#pragma once
// A scene, prefab or build file that cannot be loaded. The message names the file and
// the JSON path of the offending value: "levels/level3.json: /objects/4/components/0/_speed: expected a number, got \"x\"".
#include <stdexcept>
#include <string>

namespace ember {

class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ember
