#pragma once
// The HUD font from the asset folder: a font baked ahead (fonts/hud.font, what the web
// build ships) or else baked now from the TTF (fonts/DejaVuSans-Bold.ttf).
#include "render/FontAtlas.hpp"

#include <optional>
#include <string>

namespace emberlane::render {

inline constexpr const char* kBakedFontFile = "fonts/hud.font";
inline constexpr const char* kFontFile = "fonts/DejaVuSans-Bold.ttf";

// Looks in `assets` first, then in `fallbackAssets` (the game's own folder, for runs
// of a designer's folder that carries no fonts).
std::optional<FontAtlas> LoadHudFont(const std::string& assets, const std::string& fallbackAssets, std::string* error);

} // namespace emberlane::render
