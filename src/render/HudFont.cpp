/*
 * Picks one asset folder, then builds an atlas from the first font file that opens there, the
 * baked one before the TTF; a failure returns an empty optional and, if `error` is non-null, a
 * message with the path.
 */
#include "render/HudFont.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace emberlane::render {

namespace {

std::optional<std::vector<uint8_t>> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

std::optional<FontAtlas> LoadHudFont(const std::string& assets, const std::string& fallbackAssets, std::string* error) {
    std::filesystem::path root(assets);
    // One font file of either kind is enough to stay with `assets`; files from the two folders are
    // not mixed.
    if (!std::filesystem::exists(root / kBakedFontFile) && !std::filesystem::exists(root / kFontFile))
        root = fallbackAssets;
    if (auto baked = ReadAll(root / kBakedFontFile)) {
        std::string why;
        // A baked file that opens but does not deserialize ends the load; the TTF beside it is not
        // tried.
        if (auto atlas = FontAtlas::Deserialize(*baked, &why)) return atlas;
        if (error) *error = (root / kBakedFontFile).string() + ": " + why;
        return std::nullopt;
    }
    auto ttf = ReadAll(root / kFontFile);
    if (!ttf) {
        if (error) *error = "no font: neither " + (root / kBakedFontFile).string() + " nor " + (root / kFontFile).string();
        return std::nullopt;
    }
    std::string why;
    auto atlas = FontAtlas::Bake(*ttf, FontAtlas::kDefaultBakeSize, &why);
    if (!atlas && error) *error = (root / kFontFile).string() + ": " + why;
    return atlas;
}

} // namespace emberlane::render
