// Text fitting with a font whose every character is one unit wide per unit of size and
// whose lines are one size apart: what wraps where, when it shrinks, and when even the
// minimum size does not fit.
#include "engine/ui/TextFit.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

class MonoMeasure final : public ember::TextMeasure {
public:
    float LineWidth(std::string_view line, float size) const override { return static_cast<float>(line.size()) * size; }
    float LineHeight(float size) const override { return size; }
};

struct Row {
    const char* text;
    float size, minSize, width, height;
    bool wrap;
    std::vector<std::string> lines;
    float fittedSize; // 0: not checked
    bool fits;
};

class TextFitTest : public ::testing::TestWithParam<Row> {};

TEST_P(TextFitTest, WrapsThenShrinksToTheMinimum) {
    const Row& r = GetParam();
    std::vector<ember::TextLineSpan> spans;
    const auto fit = ember::FitText(r.text, r.size, r.minSize, r.width, r.height, r.wrap, MonoMeasure(), spans);
    std::vector<std::string> lines;
    const std::string text = r.text;
    for (const auto& s : spans) lines.push_back(text.substr(s.begin, s.end - s.begin));
    EXPECT_EQ(lines, r.lines);
    if (r.fittedSize > 0) {
        EXPECT_NEAR(fit.size, r.fittedSize, 1e-3);
    }
    EXPECT_EQ(fit.fits, r.fits);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFitTest,
    ::testing::Values(
        // Fits as it is.
        Row{"TAP", 10, 5, 40, 10, true, {"TAP"}, 10, true},
        // Wraps at spaces, the lines as long as they can be.
        Row{"aa bb cc", 10, 10, 50, 30, true, {"aa bb", "cc"}, 10, true},
        // The text's own line breaks stay.
        Row{"aa\nbb cc", 10, 10, 50, 30, true, {"aa", "bb cc"}, 10, true},
        // Two lines do not fit the height: it shrinks until one line holds it all.
        Row{"aa bb", 10, 4, 50, 8, true, {"aa bb"}, 0, true},
        // A word wider than the box shrinks the text.
        Row{"abcdefgh", 10, 2, 40, 10, true, {"abcdefgh"}, 0, true},
        // Not even the minimum fits: reported, drawn at the minimum.
        Row{"abcdefgh", 10, 8, 40, 10, true, {"abcdefgh"}, 8, false},
        // Without wrapping a long line only shrinks.
        Row{"aa bb", 10, 2, 30, 100, false, {"aa bb"}, 0, true},
        // A minimum above the size never shrinks.
        Row{"abcdefgh", 10, 20, 40, 10, true, {"abcdefgh"}, 10, false},
        // Runs of spaces between words do not make empty lines.
        Row{"aa   bb", 10, 10, 30, 30, true, {"aa", "bb"}, 10, true}));

} // namespace
