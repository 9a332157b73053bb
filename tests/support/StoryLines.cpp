/*
 * Searches and prints lists of story lines for test checks.
 */
#include "support/StoryLines.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace ember::test {

std::string Join(const std::vector<std::string>& story) {
    std::string s;
    for (const auto& l : story) s += "  " + l + "\n";
    return s;
}

void ExpectInOrder(const std::vector<std::string>& story, const std::vector<std::string>& expected) {
    auto at = story.begin();
    for (const auto& e : expected) {
        auto found = std::find(at, story.end(), e);
        // A failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_NE(found, story.end()) << "missing (in this order): " << e << "\nstory:\n" << Join(story);
        // Searching resumes after the match, so a line expected twice must appear twice.
        at = found + 1;
    }
}

std::vector<std::string> Matching(const std::vector<std::string>& story, const std::string& prefix) {
    std::vector<std::string> out;
    // rfind from position 0 tests only the start of the line; an empty prefix matches every line.
    for (const auto& l : story)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

} // namespace ember::test
