#pragma once
// Reads the scene's screen-space canvases into a UiDraw: images, slider bars and text,
// stretched from each canvas's reference pixels over the framebuffer, canvases by sort
// order and elements in hierarchy order (parents under their children).
#include "render/DrawData.hpp"
#include "engine/ui/TextFit.hpp"
#include "render/FontAtlas.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ember {
class Canvas;
class GameObject;
class RectTransform;
class Scene;
enum class TextAlignment : int32_t;
} // namespace ember

namespace ember {
struct UiFrame;
}

namespace emberlane::render {

struct UiParts;

// The UI shader's shapes; the value is UiVertex::kind.
enum class UiShape : int { Rect = 0, Text = 1, Circle = 2, Round = 3, Ring = 4, Coin = 5, Flame = 6, Glow = 7, Mark = 8 };
// An Image's sprite name ("rect", "round", "circle", "coin", "flame", "ring", "glow": a
// disc that fades softly to nothing at its rim; "mark": the flame's colour mark, nothing
// while there is none or marks are off); unknown names draw as a rect.
UiShape ShapeOfSprite(std::string_view sprite);

// Framebuffer pixels, origin bottom left.
struct UiBox {
    float x0, y0, x1, y1;
};

class UiGather {
public:
    void Gather(const ember::Scene& scene, const FontAtlas& font, float framebufferWidth, float framebufferHeight,
                UiDraw& out);

    void AddShape(UiDraw& out, const UiBox& box, UiShape shape, ember::Color c) const;
    // The flame's colour mark (a SpriteShape) that "mark" images show; -1 for none.
    void SetPlayerMark(int shape) { playerMark_ = shape; }
    // Lines centred vertically in the box, each aligned horizontally; sizes in pixels.
    // The text wraps and shrinks (not below minSize) to fit the box.
    void AddText(UiDraw& out, const FontAtlas& font, const UiBox& box, std::string_view text, float size,
                 float minSize, bool wrap, ember::TextAlignment alignment, ember::Color c);

private:
    // A turn of the framebuffer plane: x' = a x + c y + tx, y' = b x + d y + ty. Turned
    // elements carry their children round with them.
    struct Turn {
        bool active = false;
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        // This turn after a turn by `degrees` about (px, py).
        Turn About(float degrees, float px, float py) const;
    };
    // A text's glyphs as they were laid out, with what they were laid out from.
    struct TextLayout {
        const FontAtlas* font = nullptr;
        UiBox box{};
        std::string text;
        float size = 0, minSize = 0;
        bool wrap = false;
        ember::TextAlignment alignment{};
        std::vector<GlyphQuad> quads;
        bool Same(const FontAtlas& f, const UiBox& b, std::string_view t, float s, float m, bool w,
                  ember::TextAlignment a) const;
        void Keep(const FontAtlas& f, const UiBox& b, std::string_view t, float s, float m, bool w,
                  ember::TextAlignment a);
    };
    // parentFrame: the frame the object's parent lays its children out in.
    void Visit(const ember::GameObject& object, const ember::Canvas* canvas, const FontAtlas& font, UiDraw& out,
               const Turn& parent, const ember::UiFrame& parentFrame);
    // Draws the element (its rect and scale in `frame`) and returns the turn its children inherit.
    Turn DrawElement(const UiParts& parts, const ember::UiFrame& frame, const FontAtlas& font, UiDraw& out,
                     const Turn& parent);
    // Fits the text to the box and lays out its lines' glyphs into `quads`.
    void LayOut(const FontAtlas& font, const UiBox& box, std::string_view text, float size, float minSize, bool wrap,
                ember::TextAlignment alignment, std::vector<GlyphQuad>& quads);
    void AddQuad(UiDraw& out, const UiBox& box, float u0, float v0, float u1, float v1, UiShape shape, ember::Color c,
                 float p1, float p2, float p3) const;

    std::vector<const ember::Canvas*> canvases_;
    std::vector<GlyphQuad> glyphs_;
    std::vector<ember::TextLineSpan> lines_;
    std::vector<TextLayout> texts_; // the last frame's texts, in the order they were drawn
    std::size_t textsSeen_ = 0;     // this frame's so far
    float sx_ = 1, sy_ = 1;
    int playerMark_ = -1;
    Turn turn_; // of the element being drawn: its own about its pivot, after its parents'
};

} // namespace emberlane::render
