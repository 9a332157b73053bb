#pragma once
// A run told as short lines ("scene 1", "log ...", "settings KEY=VALUE"), as the flow
// tests make them from a trace, and the checks they make on them.
#include <string>
#include <vector>

namespace ember::test {

// The lines, one indented line each, for a failure message.
std::string Join(const std::vector<std::string>& story);
// Each expected line appears, in this order, with anything in between.
void ExpectInOrder(const std::vector<std::string>& story, const std::vector<std::string>& expected);
// The lines that start with `prefix`, in order.
std::vector<std::string> Matching(const std::vector<std::string>& story, const std::string& prefix);

} // namespace ember::test
