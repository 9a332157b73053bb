// Build-time tool of the web build: bakes the HUD font's distance-field atlas from the
// TTF, so the page downloads the small atlas rather than the whole font.
//   bake-font FONT.ttf OUT.font
#include "render/FontAtlas.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bake-font FONT.ttf OUT.font\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> ttf(std::istreambuf_iterator<char>(in), {});
    std::string error;
    auto atlas = emberlane::render::FontAtlas::Bake(ttf, emberlane::render::FontAtlas::kDefaultBakeSize, &error);
    if (!atlas) {
        std::fprintf(stderr, "bake-font: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes = atlas->Serialize();
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "bake-font: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("bake-font: %dx%d atlas, %zu glyphs, %zu bytes\n", atlas->Width(), atlas->Height(),
                atlas->Glyphs().size(), bytes.size());
    return 0;
}
