#pragma once
// The HUD font as the text fitting measures it: widths and line height in pixels.
#include "engine/ui/TextFit.hpp"
#include "render/FontAtlas.hpp"

namespace emberlane::render {

class FontMeasure final : public ember::TextMeasure {
public:
    explicit FontMeasure(const FontAtlas& font) : font_(font) {}
    float LineWidth(std::string_view line, float size) const override { return font_.MeasureWidth(line, size); }
    float LineHeight(float size) const override { return font_.LineHeight(size); }

private:
    const FontAtlas& font_;
};

} // namespace emberlane::render
