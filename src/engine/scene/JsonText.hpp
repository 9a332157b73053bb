#pragma once
// A JSON value shortened for an error message: `got "x"`, `got [1, 2]`, never a page.
#include <nlohmann/json.hpp>

#include <string>

namespace ember {

inline std::string DescribeJson(const nlohmann::json& j) {
    std::string s = j.dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

} // namespace ember
