#include "engine/ui/TextFit.hpp"

#include <algorithm>

namespace ember {

namespace {

// Greedy wrapping at one size; returns the widest line.
float Wrap(std::string_view text, float size, float maxWidth, bool wrap, const TextMeasure& m,
           std::vector<TextLineSpan>& lines) {
    lines.clear();
    float widest = 0;
    auto width = [&](std::size_t b, std::size_t e) { return m.LineWidth(text.substr(b, e - b), size); };
    std::size_t para = 0;
    while (para <= text.size()) {
        std::size_t paraEnd = text.find('\n', para);
        if (paraEnd == std::string_view::npos) paraEnd = text.size();
        std::size_t lineBegin = para;
        std::size_t lineEnd = para; // end of the last word that fitted on this line
        std::size_t at = para;
        while (wrap && at < paraEnd) {
            // The next word: [wordBegin, wordEnd).
            std::size_t wordBegin = at;
            while (wordBegin < paraEnd && text[wordBegin] == ' ') ++wordBegin;
            if (wordBegin >= paraEnd) break;
            std::size_t wordEnd = wordBegin;
            while (wordEnd < paraEnd && text[wordEnd] != ' ') ++wordEnd;
            if (lineEnd > lineBegin && width(lineBegin, wordEnd) > maxWidth) {
                // The word starts a new line; the line so far ends at the last word.
                lines.push_back({static_cast<uint32_t>(lineBegin), static_cast<uint32_t>(lineEnd)});
                widest = std::max(widest, width(lineBegin, lineEnd));
                lineBegin = wordBegin;
            }
            lineEnd = wordEnd;
            at = wordEnd;
        }
        if (!wrap) lineEnd = paraEnd;
        lines.push_back({static_cast<uint32_t>(lineBegin), static_cast<uint32_t>(lineEnd)});
        widest = std::max(widest, width(lineBegin, lineEnd));
        if (paraEnd >= text.size()) break;
        para = paraEnd + 1;
    }
    return widest;
}

} // namespace

FittedText FitText(std::string_view text, float size, float minSize, float maxWidth, float maxHeight, bool wrap,
                   const TextMeasure& measure, std::vector<TextLineSpan>& lines) {
    const float floor = std::min(size, minSize > 0 ? minSize : size);
    float s = size;
    for (;;) {
        FittedText f;
        f.size = s;
        f.width = Wrap(text, s, maxWidth, wrap, measure, lines);
        f.height = static_cast<float>(lines.size()) * measure.LineHeight(s);
        // A hair of slack: a line that fits exactly must not fail on rounding.
        f.fits = f.width <= maxWidth * 1.001f && f.height <= maxHeight * 1.001f;
        if (f.fits || s <= floor) return f;
        s = std::max(floor, s * 0.94f);
    }
}

} // namespace ember
