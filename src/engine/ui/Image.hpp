#pragma once
// A filled shape on a canvas: a built-in sprite tinted by a colour with alpha. With
// raycastTarget set it takes the pointer, so elements under it receive nothing.
#include "engine/math/Color.hpp"
#include "engine/scene/Component.hpp"

#include <string>

namespace ember {

class Image final : public Component {
    EMBER_COMPONENT(Image)
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    // Built-in shapes: "rect", "round" (rounded rect), "circle", "coin", "flame", "ring".
    std::string sprite = "rect";

    void VisitFields(FieldVisitor& v) override {
        v("color", color);
        v("raycastTarget", raycastTarget);
        v("sprite", sprite);
    }

    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    void SetAlpha(float alpha) { color.a = alpha; }

protected:
    void OnJoinScene() override;
    void OnLeaveScene() override;
};

} // namespace ember
