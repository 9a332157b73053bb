#pragma once
// A one- or multi-line label on a canvas, drawn in its RectTransform's rectangle.
// Labels let the pointer through by default, so a button's caption never swallows
// its click (a click on a caption that does block still reaches the button it is in).
#include "engine/math/Color.hpp"
#include "engine/scene/Component.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ember {

enum class TextAlignment : int32_t { Left, Center, Right };

class Text final : public Component {
    EMBER_COMPONENT(Text)
public:
    std::string text;
    float fontSize = 48; // canvas pixels, cap height to descender
    Color color{1, 1, 1, 1};
    TextAlignment alignment = TextAlignment::Center;
    bool raycastTarget = false;
    // Too long for its rectangle, the text wraps at spaces, then shrinks, never below
    // minFontSize (canvas pixels; at or above fontSize it never shrinks).
    bool wrap = true;
    float minFontSize = 28;

    void VisitFields(FieldVisitor& v) override {
        v("text", text);
        v("fontSize", fontSize);
        v("color", color);
        v("alignment", alignment);
        v("raycastTarget", raycastTarget);
        v("wrap", wrap);
        v("minFontSize", minFontSize);
    }

    // Into the label's own storage: a label with room for what it is given (a line
    // reserved when its scene loads) takes it without allocating.
    void SetText(std::string_view value) { text.assign(value); }
    const std::string& GetText() const { return text; }
    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    void SetAlpha(float alpha) { color.a = alpha; }

protected:
    void OnJoinScene() override;
    void OnLeaveScene() override;
};

} // namespace ember

template <>
struct ember::EnumNames<ember::TextAlignment> {
    static constexpr std::array<std::string_view, 3> names{"Left", "Center", "Right"};
};
