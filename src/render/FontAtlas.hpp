#pragma once
// A font baked into one single-channel texture of signed distance fields, so that one
// small bake stays sharp at every HUD size. Baked from a TTF with stb_truetype at
// start-up, or read back from a file that a build step baked ahead (the web build
// ships that instead of the whole TTF).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace emberlane::render {

struct Glyph {
    uint32_t codepoint = 0;
    // Atlas rectangle in texels.
    uint16_t x = 0, y = 0, w = 0, h = 0;
    // Offsets of the bitmap's top-left corner from the pen, and the advance, in pixels
    // at the bake size; y grows downwards from the baseline, as in the TTF tables.
    float xOffset = 0, yOffset = 0, advance = 0;
};

// One glyph placed by a layout: pixel rectangle (origin at the bottom left, y up) and
// texture coordinates (0..1).
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

class FontAtlas {
public:
    static constexpr float kDefaultBakeSize = 32.0f;

    // Nothing and a reason in *error when the data is not a font it can read.
    static std::optional<FontAtlas> Bake(std::span<const uint8_t> ttf, float pixelHeight, std::string* error);
    static std::optional<FontAtlas> Deserialize(std::span<const uint8_t> bytes, std::string* error);
    std::vector<uint8_t> Serialize() const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    float BakeSize() const { return bakeSize_; }
    float Ascent() const { return ascent_; }   // pixels above the baseline at the bake size
    float Descent() const { return descent_; } // pixels below it, positive
    // Field units (of 0..255) per texel of distance from the outline.
    float SpreadTexels() const { return spread_; }
    const std::vector<Glyph>& Glyphs() const { return glyphs_; }

    // The glyph of a code point, or of '?' when the atlas lacks it.
    const Glyph* Find(uint32_t codepoint) const;

    // Width in pixels of the longest line of the text at the given pixel size.
    float MeasureWidth(std::string_view utf8, float size) const;
    int LineCount(std::string_view utf8) const;
    float LineHeight(float size) const { return (ascent_ + descent_ + lineGap_) * size / bakeSize_; }

    // Lays out one line starting at the pen (x, baseline y, y up) and appends a quad
    // per visible glyph. Stops at a newline; returns the bytes consumed.
    std::size_t LayoutLine(std::string_view utf8, float x, float baseline, float size,
                           std::vector<GlyphQuad>& out) const;

private:
    int width_ = 0, height_ = 0;
    float bakeSize_ = kDefaultBakeSize;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    float spread_ = 0;
    std::vector<Glyph> glyphs_; // sorted by code point
    std::vector<uint8_t> pixels_;
};

// Decodes one UTF-8 code point at text[i], advancing i; malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view text, std::size_t& i);

} // namespace emberlane::render
