// Build-time tool of the web build: bakes the HUD font's distance-field atlas from the
// TTF, so the page downloads the small atlas rather than the whole font.
//   bake-font FONT.ttf OUT.font
#include "engine/platform/GuardedFile.hpp"
#include "engine/platform/OutputFile.hpp"
#include "render/FontAtlas.hpp"

#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bake-font FONT.ttf OUT.font\n");
        return 2;
    }
    const ember::FileRead read = ember::ReadGuardedFile(ember::FileKind::Font, argv[1]);
    if (!read.Ok()) {
        std::fprintf(stderr, "bake-font: %s\n", ember::FileReadMessage(ember::FileKind::Font, argv[1], read).c_str());
        return 1;
    }
    const std::vector<uint8_t> ttf(read.text.begin(), read.text.end());
    std::string error;
    auto atlas = emberlane::render::FontAtlas::Bake(ttf, emberlane::render::FontAtlas::kDefaultBakeSize, &error);
    if (!atlas) {
        std::fprintf(stderr, "bake-font: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = atlas->Serialize();
    const std::string written =
        ember::WriteOutputFile(argv[2], std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written.empty()) {
        std::fprintf(stderr, "bake-font: %s\n", written.c_str());
        return 1;
    }
    std::printf("bake-font: %dx%d atlas, %zu glyphs, %zu bytes\n", atlas->Width(), atlas->Height(),
                atlas->Glyphs().size(), bytes.size());
    return 0;
}
