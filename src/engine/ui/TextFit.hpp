#pragma once
// Fits a label's text into its rectangle the way players expect on every phone: first
// wrap at spaces (and at the text's own line breaks), then, while the lines are still
// too wide or too many, shrink the size step by step down to the label's minimum. The
// renderer draws what this decides and the layout checker reports what still does not
// fit, so both agree by construction. The font is reached through a small interface,
// so the engine needs no font of its own.
#include <cstdint>
#include <string_view>
#include <vector>

namespace ember {

class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // Width of one line (no line breaks in it) at this size, in the caller's units.
    virtual float LineWidth(std::string_view line, float size) const = 0;
    // Distance between two baselines at this size.
    virtual float LineHeight(float size) const = 0;
};

// One line of a fitted text: bytes [begin, end) of the original.
struct TextLineSpan {
    uint32_t begin = 0, end = 0;
};

struct FittedText {
    float size = 0;   // the size the text is drawn at
    float width = 0;  // its widest line
    float height = 0; // all its lines
    bool fits = true; // false: even at the minimum size it runs past the box
};

// Lays `text` out in a box maxWidth x maxHeight starting at `size`, never below
// `minSize` (a minimum above the size means no shrinking). `lines` receives the lines
// (cleared first; it keeps its capacity, so a caller that reuses it allocates only
// while it grows). Without `wrap` only the text's own line breaks start lines.
FittedText FitText(std::string_view text, float size, float minSize, float maxWidth, float maxHeight, bool wrap,
                   const TextMeasure& measure, std::vector<TextLineSpan>& lines);

} // namespace ember
