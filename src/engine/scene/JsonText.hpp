#pragma once
// Small helpers for reading JSON values into the engine's types with clear errors.
#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <string>

namespace ember {

// A JSON value shortened for an error message: `got "x"`, `got [1, 2]`, never a page.
inline std::string DescribeJson(const nlohmann::json& j) {
    std::string s = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// The number as a float; nothing when it is not a number or lies beyond a float's
// range (converting such a double would be undefined, not merely infinite).
inline std::optional<float> JsonFloat(const nlohmann::json& j) {
    if (!j.is_number()) return std::nullopt;
    const double d = j.get<double>();
    if (!(d >= -std::numeric_limits<float>::max() && d <= std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}

} // namespace ember
