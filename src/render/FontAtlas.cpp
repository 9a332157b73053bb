/*
 * Turns a TrueType font into a packed sheet of distance-field glyphs, stores and restores that
 * sheet as a flat byte blob, and places text with it. Bake and Deserialize are the two ways to
 * obtain a filled atlas, and both leave the glyphs sorted by code point, which the binary search
 * in Find depends on. Measuring and layout take the same walk: decode a code point, find its
 * glyph, move the pen by the advance scaled from bake size to requested size. Serialize and
 * Deserialize must agree field by field.
 */
#include "render/FontAtlas.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#endif
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace emberlane::render {

namespace {

// Printable ASCII and the few symbols the HUD may use.
std::vector<uint32_t> Charset() {
    // 95 ASCII characters plus five symbols. The range includes '?', which Find needs as its
    // fallback.
    std::vector<uint32_t> cps;
    for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
    for (uint32_t c : {0x00A9u, 0x00B0u, 0x00D7u, 0x2022u, 0x2026u}) cps.push_back(c);
    return cps;
}

// With the edge at 128 the field drops 128 / 5 = 25.6 per texel, so it reaches 0 just where the
// padding ends.
constexpr int kPadding = 5;       // texels of distance field around each glyph
constexpr uint8_t kOnEdge = 128;  // field value on the outline
// Written low byte first, so the blob starts with the letters E, M, B, F in that order.
constexpr uint32_t kMagic = 0x46424d45; // "EMBF"
// Raise this whenever the layout written by Serialize changes; Deserialize refuses any other
// value.
constexpr uint32_t kVersion = 1;

// Shifts put the low byte first whatever the host's byte order: 0x0102 becomes 02 01.
struct Writer {
    std::vector<uint8_t>& out;
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void U16(uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
};

// A failed read is sticky: ok never returns to true, and from then on every read yields zero
// without touching the input. Callers can therefore read a whole group of fields and test ok once.
struct Reader {
    std::span<const uint8_t> in;
    std::size_t at = 0;
    bool ok = true;
    bool Need(std::size_t n) {
        if (at + n > in.size()) ok = false;
        return ok;
    }
    uint32_t U32() {
        if (!Need(4)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[at++]) << (8 * i);
        return v;
    }
    uint16_t U16() {
        if (!Need(2)) return 0;
        const auto v = static_cast<uint16_t>(in[at] | (in[at + 1] << 8));
        at += 2;
        return v;
    }
    float F32() {
        const uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
};

} // namespace

// Needs i < text.size(). At least one byte is consumed per call, so a loop over malformed text
// still ends.
uint32_t NextCodepoint(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i++]);
    if (b0 < 0x80) return b0;
    int extra = 0;
    uint32_t cp = 0;
    // The lead byte gives the number of continuation bytes and the top bits. For C2 A9, 0xC2
    // leaves 2, and (2 << 6) | 0x29 gives 0xA9.
    if ((b0 & 0xE0) == 0xC0) extra = 1, cp = b0 & 0x1Fu;
    else if ((b0 & 0xF0) == 0xE0) extra = 2, cp = b0 & 0x0Fu;
    else if ((b0 & 0xF8) == 0xF0) extra = 3, cp = b0 & 0x07u;
    else return 0xFFFD;
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so it is decoded afresh next time: E2 41 reads as
        // U+FFFD and then 'A'.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3Fu);
    }
    return cp;
}

// stb_truetype trusts its input; check at least that the data is a font whose table
// directory lies inside it before handing it over.
static bool LooksLikeAFont(std::span<const uint8_t> d) {
    if (d.size() < 12) return false;
    const uint32_t tag = (uint32_t{d[0]} << 24) | (uint32_t{d[1]} << 16) | (uint32_t{d[2]} << 8) | d[3];
    if (tag != 0x00010000u && tag != 0x74727565u /* true */ && tag != 0x4F54544Fu /* OTTO */) return false;
    // The header takes 12 bytes and each table record 16, with the table's offset at byte 8 and
    // its length at byte 12, all big-endian.
    const std::size_t tables = (std::size_t{d[4]} << 8) | d[5];
    if (12 + tables * 16 > d.size()) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const uint8_t* e = d.data() + 12 + i * 16;
        // Held in 64 bits so that the sum of two 32-bit values cannot wrap and slip under the size
        // check.
        const uint64_t offset = (uint64_t{e[8]} << 24) | (uint64_t{e[9]} << 16) | (uint64_t{e[10]} << 8) | e[11];
        const uint64_t length = (uint64_t{e[12]} << 24) | (uint64_t{e[13]} << 16) | (uint64_t{e[14]} << 8) | e[15];
        if (offset + length > d.size()) return false;
    }
    return true;
}

std::optional<FontAtlas> FontAtlas::Bake(std::span<const uint8_t> ttf, float pixelHeight, std::string* error) {
    stbtt_fontinfo info;
    if (!LooksLikeAFont(ttf) || !stbtt_InitFont(&info, ttf.data(), 0)) {
        if (error) *error = "not a TrueType font";
        return std::nullopt;
    }
    FontAtlas atlas;
    atlas.bakeSize_ = pixelHeight;
    // This scale makes ascent plus descent span pixelHeight; all font-unit metrics below go
    // through it.
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    atlas.ascent_ = static_cast<float>(ascent) * scale;
    // Font tables give the descent as negative; it is stored positive so LineHeight can add it.
    atlas.descent_ = -static_cast<float>(descent) * scale;
    atlas.lineGap_ = static_cast<float>(gap) * scale;
    const float distScale = static_cast<float>(kOnEdge) / static_cast<float>(kPadding);
    atlas.spread_ = distScale;

    struct Baked {
        Glyph g;
        unsigned char* bitmap;
    };
    std::vector<Baked> baked;
    for (uint32_t cp : Charset()) {
        const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        // Index 0 is the font's missing-glyph slot. Such code points are left out so that Find
        // falls back to '?', but the space is kept because text needs its advance.
        if (index == 0 && cp != ' ') continue;
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
        Baked b{};
        b.g.codepoint = cp;
        b.g.advance = static_cast<float>(adv) * scale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        // The size and offsets returned already include the padding. A glyph without an outline
        // gives a null bitmap; it is kept with zero size, so it still moves the pen but draws
        // nothing.
        b.bitmap = stbtt_GetGlyphSDF(&info, scale, index, kPadding, kOnEdge, distScale, &w, &h, &xoff, &yoff);
        b.g.w = static_cast<uint16_t>(b.bitmap ? w : 0);
        b.g.h = static_cast<uint16_t>(b.bitmap ? h : 0);
        b.g.xOffset = static_cast<float>(xoff);
        b.g.yOffset = static_cast<float>(yoff);
        baked.push_back(b);
    }

    // Shelf packing, tallest first, into the narrowest power-of-two square-ish sheet.
    std::vector<std::size_t> order(baked.size());
    // Indices are sorted so that baked stays in place. The code point breaks ties in height, which
    // makes the packing repeatable.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return baked[a].g.h != baked[b].g.h ? baked[a].g.h > baked[b].g.h : baked[a].g.codepoint < baked[b].g.codepoint;
    });
    int width = 256, height = 0;
    // Each pass places every glyph from scratch, and the positions of the last pass are the ones
    // kept. Starting at 1 and stepping by size + 1 leaves an empty texel around each glyph, so
    // neighbours do not touch.
    for (;;) {
        int x = 1, y = 1, shelf = 0;
        bool fits = true;
        for (std::size_t i : order) {
            Glyph& g = baked[i].g;
            // At width 256, a glyph 20 wide at x = 236 would need 257, so it opens a new shelf
            // below the tallest glyph of the current one.
            if (x + g.w + 1 > width) x = 1, y += shelf + 1, shelf = 0;
            // A glyph too wide even for an empty shelf forces another doubling.
            if (g.w + 2 > width) fits = false;
            g.x = static_cast<uint16_t>(x);
            g.y = static_cast<uint16_t>(y);
            x += g.w + 1;
            shelf = std::max(shelf, static_cast<int>(g.h));
        }
        height = y + shelf + 1;
        if (fits && height <= width) break;
        width *= 2;
    }
    // Rounding up cannot exceed the width, itself a power of two no smaller than height: 120
    // becomes 128, 150 becomes 256.
    int h2 = 1;
    while (h2 < height) h2 *= 2;
    atlas.width_ = width;
    atlas.height_ = h2;
    atlas.pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(h2), 0);
    for (Baked& b : baked) {
        // Bitmap rows are packed w bytes apart while atlas rows are width apart, hence the copy
        // row by row. A null bitmap has h = 0 and is never read.
        for (int row = 0; row < b.g.h; ++row)
            std::memcpy(&atlas.pixels_[static_cast<std::size_t>((b.g.y + row) * width + b.g.x)], b.bitmap + row * b.g.w,
                        b.g.w);
        if (b.bitmap) stbtt_FreeSDF(b.bitmap, nullptr);
        atlas.glyphs_.push_back(b.g);
    }
    // Find relies on this order and Deserialize rejects a blob without it, so it must hold even if
    // Charset is rearranged.
    std::sort(atlas.glyphs_.begin(), atlas.glyphs_.end(),
              [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });
    return atlas;
}

// A 40-byte header, 24 bytes per glyph, then the raw pixels, whose length is not stored because it
// follows from width times height.
std::vector<uint8_t> FontAtlas::Serialize() const {
    std::vector<uint8_t> out;
    Writer w{out};
    w.U32(kMagic);
    w.U32(kVersion);
    w.U32(static_cast<uint32_t>(width_));
    w.U32(static_cast<uint32_t>(height_));
    w.F32(bakeSize_);
    w.F32(ascent_);
    w.F32(descent_);
    w.F32(lineGap_);
    w.F32(spread_);
    w.U32(static_cast<uint32_t>(glyphs_.size()));
    for (const Glyph& g : glyphs_) {
        w.U32(g.codepoint);
        w.U16(g.x), w.U16(g.y), w.U16(g.w), w.U16(g.h);
        w.F32(g.xOffset), w.F32(g.yOffset), w.F32(g.advance);
    }
    out.insert(out.end(), pixels_.begin(), pixels_.end());
    return out;
}

std::optional<FontAtlas> FontAtlas::Deserialize(std::span<const uint8_t> bytes, std::string* error) {
    Reader r{bytes};
    auto fail = [&](const char* why) -> std::optional<FontAtlas> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Empty or very short input also ends here, since a failed read yields 0.
    if (r.U32() != kMagic) return fail("not a baked font");
    if (r.U32() != kVersion) return fail("baked font of another version");
    FontAtlas a;
    a.width_ = static_cast<int>(r.U32());
    a.height_ = static_cast<int>(r.U32());
    a.bakeSize_ = r.F32();
    a.ascent_ = r.F32();
    a.descent_ = r.F32();
    a.lineGap_ = r.F32();
    a.spread_ = r.F32();
    const uint32_t count = r.U32();
    // Checked before anything is sized from these values. A dimension too large for int turns
    // negative and fails too, and the negated comparison also catches a NaN bake size, which is
    // later a divisor.
    if (!r.ok || a.width_ <= 0 || a.height_ <= 0 || a.width_ > 8192 || a.height_ > 8192 || count > 65536 ||
        !(a.bakeSize_ > 0))
        return fail("baked font header is damaged");
    for (uint32_t i = 0; i < count && r.ok; ++i) {
        Glyph g;
        g.codepoint = r.U32();
        g.x = r.U16(), g.y = r.U16(), g.w = r.U16(), g.h = r.U16();
        g.xOffset = r.F32(), g.yOffset = r.F32(), g.advance = r.F32();
        if (g.x + g.w > a.width_ || g.y + g.h > a.height_) return fail("baked font glyph lies outside the atlas");
        a.glyphs_.push_back(g);
    }
    const std::size_t pixels = static_cast<std::size_t>(a.width_) * static_cast<std::size_t>(a.height_);
    // The remainder must match exactly, so surplus bytes are refused as well as missing ones.
    // Testing ok first keeps the subtraction meaningful.
    if (!r.ok || bytes.size() - r.at != pixels) return fail("baked font is truncated");
    a.pixels_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(r.at), bytes.end());
    // Equal neighbours pass this test; Find then returns the first of them.
    if (!std::is_sorted(a.glyphs_.begin(), a.glyphs_.end(),
                        [](const Glyph& x, const Glyph& y) { return x.codepoint < y.codepoint; }))
        return fail("baked font glyphs are out of order");
    return a;
}

const Glyph* FontAtlas::Find(uint32_t codepoint) const {
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint,
                               [](const Glyph& g, uint32_t cp) { return g.codepoint < cp; });
    if (it != glyphs_.end() && it->codepoint == codepoint) return &*it;
    // Recurses at most once: if '?' itself is absent the result is null, which callers must
    // handle.
    return codepoint == '?' ? nullptr : Find('?');
}

float FontAtlas::MeasureWidth(std::string_view utf8, float size) const {
    // Baked at 32 and drawn at 16, k is 0.5 and every stored metric is halved.
    const float k = size / bakeSize_;
    float widest = 0, line = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const uint32_t cp = NextCodepoint(utf8, i);
        if (cp == '\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        if (const Glyph* g = Find(cp)) line += g->advance * k;
    }
    // The last line has no newline to close it, so it is compared here.
    return std::max(widest, line);
}

// Counting bytes is enough, as a newline byte never occurs inside a multi-byte UTF-8 sequence.
// Empty text counts as one line, and a trailing newline adds another.
int FontAtlas::LineCount(std::string_view utf8) const {
    return 1 + static_cast<int>(std::count(utf8.begin(), utf8.end(), '\n'));
}

std::size_t FontAtlas::LayoutLine(std::string_view utf8, float x, float baseline, float size,
                                  std::vector<GlyphQuad>& out) const {
    const float k = size / bakeSize_;
    const float iw = 1.0f / static_cast<float>(width_), ih = 1.0f / static_cast<float>(height_);
    std::size_t i = 0;
    while (i < utf8.size()) {
        const uint32_t cp = NextCodepoint(utf8, i);
        // The newline is already consumed, so the returned count leads straight to the next line:
        // "ab\ncd" gives 3.
        if (cp == '\n') break;
        const Glyph* g = Find(cp);
        if (!g) continue;
        if (g->w > 0 && g->h > 0) {
            const float x0 = x + g->xOffset * k;
            // The offset grows downwards but the output grows upwards, hence the minus. With k =
            // 1, baseline 100, yOffset -20 and h 25, the quad spans 95 to 120.
            const float y1 = baseline - g->yOffset * k;
            // Atlas rows run from the glyph's top down, so the quad's lower edge takes the larger
            // v, at g.y + g.h.
            out.push_back({x0, y1 - static_cast<float>(g->h) * k, x0 + static_cast<float>(g->w) * k, y1,
                           static_cast<float>(g->x) * iw, static_cast<float>(g->y + g->h) * ih,
                           static_cast<float>(g->x + g->w) * iw, static_cast<float>(g->y) * ih});
        }
        x += g->advance * k;
    }
    return i;
}

} // namespace emberlane::render
