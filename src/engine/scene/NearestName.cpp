/*
 * Suggests a known name for a misspelt one: NearestName measures each candidate with Distance and
 * keeps the closest within a limit, and DidYouMean words the result as a hint.
 */
#include "engine/scene/NearestName.hpp"

#include <algorithm>
#include <cctype>

namespace ember {

namespace {

// tolower is undefined for negative values, which a plain char above 127 may be.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Edits between a and b (change, add, drop, or swap two neighbours), case ignored.
std::size_t Distance(std::string_view a, std::string_view b) {
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::size_t> before(m + 1), prev(m + 1), cur(m + 1);
    for (std::size_t j = 0; j <= m; ++j) prev[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= m; ++j) {
            const bool same = Lower(a[i - 1]) == Lower(b[j - 1]);
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (same ? 0 : 1)});
            // A swap needs the row two back: "form" to "from" costs before[1] + 1 = 1, not two
            // changes.
            if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1]))
                cur[j] = std::min(cur[j], before[j - 2] + 1);
        }
        // Rotates the rows: before gets the previous row, prev the finished one, and cur is left
        // to be overwritten.
        before.swap(prev);
        prev.swap(cur);
    }
    return prev[m];
}

} // namespace

std::optional<std::string> NearestName(std::string_view wrong, const std::vector<std::string>& known) {
    // Five letters allow 2 edits, eight allow 3, and even the shortest name allows 1.
    const std::size_t allowed = std::max<std::size_t>(1, (wrong.size() + 1) / 3);
    std::optional<std::string> best;
    std::size_t bestDistance = allowed + 1;
    for (const std::string& k : known) {
        if (k == wrong) continue;
        const std::size_t d = Distance(wrong, k);
        // The first of equally close names wins, so the hint does not depend on chance.
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

std::string DidYouMean(std::string_view wrong, const std::vector<std::string>& known) {
    const auto near = NearestName(wrong, known);
    return near ? "; did you mean \"" + *near + "\"?" : std::string();
}

} // namespace ember
