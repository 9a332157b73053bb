/*
 * Settles on one folder, then on one font inside it, so files from the two folders never mix. The
 * TTF is baked only when the baked file cannot be read; a baked file that reads but does not
 * deserialize ends the load with an error instead of falling through.
 */
#include "render/HudFont.hpp"

#include "engine/platform/GuardedFile.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

namespace emberlane::render {

namespace {

std::optional<std::vector<uint8_t>> ReadAll(const std::filesystem::path& path, std::string* problem) {
    ember::FileRead read = ember::ReadGuardedFile(ember::FileKind::Font, path);
    if (!read.Ok()) {
        // A missing file is no problem in itself, as the other font may be there. The first
        // problem found is kept, so the baked file's outlives the TTF's.
        if (!read.Missing() && problem && problem->empty()) *problem = ember::FileReadMessage(ember::FileKind::Font, path, read);
        return std::nullopt;
    }
    return std::vector<uint8_t>(read.text.begin(), read.text.end());
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code overload reports a failed query as false instead of throwing.
    return std::filesystem::exists(path, ec);
}

} // namespace

std::optional<FontAtlas> LoadHudFont(const std::string& assets, const std::string& fallbackAssets, std::string* error) {
    std::filesystem::path root(assets);
    if (!Exists(root / kBakedFontFile) && !Exists(root / kFontFile))
        root = fallbackAssets;
    std::string problem;
    if (auto baked = ReadAll(root / kBakedFontFile, &problem)) {
        std::string why;
        if (auto atlas = FontAtlas::Deserialize(*baked, &why)) return atlas;
        if (error) *error = (root / kBakedFontFile).string() + ": " + why;
        return std::nullopt;
    }
    auto ttf = ReadAll(root / kFontFile, &problem);
    if (!ttf) {
        // A read problem with the baked file surfaces only here, once the TTF has failed too.
        if (error && !problem.empty()) *error = problem;
        else if (error) *error = "no font: neither " + (root / kBakedFontFile).string() + " nor " + (root / kFontFile).string();
        return std::nullopt;
    }
    std::string why;
    auto atlas = FontAtlas::Bake(*ttf, FontAtlas::kDefaultBakeSize, &why);
    if (!atlas && error) *error = (root / kFontFile).string() + ": " + why;
    return atlas;
}

} // namespace emberlane::render
