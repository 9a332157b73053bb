/*
 * Bakes the HUD font into a glyph atlas and checks it from lookup to layout. One atlas, baked or
 * loaded once, serves the tests as a read-only reference: its glyphs are looked up, its bytes go
 * through Serialize and Deserialize, and its metrics drive LayoutLine and MeasureWidth. Damaged
 * input is fed to Deserialize and Bake, which must return nothing and fill the error string. UTF-8
 * decoding is tested on its own, without the atlas.
 */
#include "render/FontAtlas.hpp"
#include "render/HudFont.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace emberlane::render {
namespace {

// The static local loads the font on first use and keeps it for the whole run. A failed load
// throws its reason, so the calling test fails with that message instead of reading an empty
// result.
const FontAtlas& Font() {
    static const FontAtlas atlas = [] {
        std::string error;
        auto a = LoadHudFont(EMBERLANE_ASSETS, EMBERLANE_ASSETS, &error);
        if (!a) throw std::runtime_error(error);
        return *a;
    }();
    return atlas;
}

TEST(FontAtlas, BakesEveryPrintableAsciiGlyphInsideTheAtlas) {
    const FontAtlas& f = Font();
    // 32 is the space and 126 the tilde; 127 is the DEL control character and has no glyph to
    // bake.
    for (uint32_t c = 32; c < 127; ++c) {
        const Glyph* g = f.Find(c);
        ASSERT_NE(g, nullptr) << c;
        EXPECT_EQ(g->codepoint, c);
        EXPECT_LE(g->x + g->w, f.Width());
        EXPECT_LE(g->y + g->h, f.Height());
        EXPECT_GT(g->advance, 0) << c;
    }
    EXPECT_EQ(f.Pixels().size(), static_cast<std::size_t>(f.Width()) * static_cast<std::size_t>(f.Height()));
}

TEST(FontAtlas, MissingGlyphsFallBackToTheQuestionMark) {
    EXPECT_EQ(Font().Find(0x4E2D)->codepoint, static_cast<uint32_t>('?'));
}

TEST(FontAtlas, SerializedAtlasReadsBackTheSame) {
    const std::vector<uint8_t> bytes = Font().Serialize();
    std::string error;
    auto back = FontAtlas::Deserialize(bytes, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Width(), Font().Width());
    EXPECT_EQ(back->Pixels(), Font().Pixels());
    ASSERT_EQ(back->Glyphs().size(), Font().Glyphs().size());
    EXPECT_EQ(back->Find('W')->advance, Font().Find('W')->advance);
}

TEST(FontAtlas, DamagedBakedFilesAreRejectedWithAReason) {
    std::vector<uint8_t> bytes = Font().Serialize();
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        const char* reason;
    };
    // The start of the file stays intact, so the reader gets past the signature and must notice
    // the missing 10 bytes itself.
    std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 10);
    std::vector<uint8_t> foreign = bytes;
    foreign[0] = 'X';
    const Case cases[] = {{"truncated", truncated, "truncated"},
                          {"foreign", foreign, "not a baked font"},
                          {"empty", {}, "not a baked font"}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(FontAtlas::Deserialize(c.data, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(FontAtlas, DataThatIsNoFontIsRefusedBeforeBaking) {
    std::ifstream in(std::string(EMBERLANE_ASSETS) + "/fonts/DejaVuSans-Bold.ttf", std::ios::binary);
    std::vector<uint8_t> ttf(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(ttf.size(), 1000u);
    const std::vector<uint8_t> cut(ttf.begin(), ttf.begin() + 400); // tables point past the end
    // Three ways to be no font: 100 bytes of filler, a real header with its tables cut off, and no
    // bytes at all.
    const std::vector<uint8_t> cases[] = {std::vector<uint8_t>(100, 7), cut, {}};
    for (const auto& data : cases) {
        std::string error;
        EXPECT_FALSE(FontAtlas::Bake(data, 32, &error)) << data.size();
        EXPECT_EQ(error, "not a TrueType font");
    }
}

TEST(FontAtlas, LayoutAdvancesByTheGlyphsAndStopsAtANewline) {
    const FontAtlas& f = Font();
    std::vector<GlyphQuad> quads;
    // The count includes the newline: A, B and the break make 3, so the next line starts at index
    // 3, the C. Only A and B produce quads.
    const std::size_t used = f.LayoutLine("AB\nC", 10, 100, f.BakeSize() * 2, quads);
    EXPECT_EQ(used, 3u);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_LT(quads[0].x0, quads[1].x0);
    EXPECT_GT(quads[0].y1, 100); // caps stand above the baseline
    EXPECT_NEAR(f.MeasureWidth("AB", f.BakeSize()) * 2, f.MeasureWidth("AB", f.BakeSize() * 2), 1e-3);
    EXPECT_EQ(f.MeasureWidth("AB\nC", 32), f.MeasureWidth("AB", 32));
    EXPECT_EQ(f.LineCount("a\nb\nc"), 3);
}

TEST(FontAtlas, Utf8DecodingTakesWholeSequencesAndFlagsBrokenOnes) {
    // C3 97 joins 3 << 6 with 0x17 into D7, and E2 80 A6 gives 2026. The last C3 announces a
    // second byte that never comes, so it decodes to the replacement character FFFD.
    const std::string text = "A\xC3\x97\xE2\x80\xA6\xC3";
    std::size_t i = 0;
    EXPECT_EQ(NextCodepoint(text, i), 'A');
    EXPECT_EQ(NextCodepoint(text, i), 0xD7u);
    EXPECT_EQ(NextCodepoint(text, i), 0x2026u);
    EXPECT_EQ(NextCodepoint(text, i), 0xFFFDu);
    // The broken byte is consumed too; a loop that runs until the end of the text would otherwise
    // never finish.
    EXPECT_EQ(i, text.size());
}

} // namespace
} // namespace emberlane::render
