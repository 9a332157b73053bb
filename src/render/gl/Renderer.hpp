#pragma once
// Draws a scene with OpenGL ES 3.0 / WebGL2: the sky and far ground behind everything,
// lit, fogged meshes in instanced batches,
// glows around emissive objects, particles as sprites, then the screen-space UI. It
// only reads the scene. Needs a current GL context for its whole life.
#include "render/DrawData.hpp"
#include "render/FontAtlas.hpp"
#include "render/gl/GlProgram.hpp"
#include "render/gl/GlState.hpp"
#include "render/RenderStats.hpp"
#include "render/SceneGather.hpp"
#include "render/UiGather.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ember {
class Scene;
}

namespace emberlane::render {

class Renderer {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the shaders, builds the meshes and uploads the font. False with the
    // reason in *error.
    bool Init(FontAtlas font, std::string* error);

    // One frame of the scene into the current framebuffer of that size in pixels.
    void Render(const ember::Scene& scene, int framebufferWidth, int framebufferHeight);
    // The GPU half alone, for callers that gather themselves (tests, benches).
    void Draw(const SceneDraw& scene, const UiDraw& ui, int framebufferWidth, int framebufferHeight);

    // Waits for the GPU at the end of each frame, so that submitMs is the true cost.
    void SetFinishEachFrame(bool finish) { finishEachFrame_ = finish; }
    // The player's colour-marks choice: the lanterns', the flame's and the fire bar's signs.
    void SetColourMarks(bool on) { sceneGather_.SetColourMarks(on); }
    const RenderStats& Stats() const { return stats_; }
    const FontAtlas& Font() const { return font_; }

private:
    struct GpuMesh {
        GLuint vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        std::array<uint32_t, kMostMeshParts> partTriangles{}; // drawn per instance of each part
    };
    // The vertex array of the n-th batch of a frame: its mesh's vertices and indices, and
    // the instance attributes from its first instance on. A batch in the same place with
    // the same mesh as the last frame's (most of them) sets nothing up again.
    struct BatchArray {
        GLuint vao = 0;
        int shape = -1;           // the MeshShape its vertices are, -1 for none yet
        uint32_t first = UINT32_MAX; // where its instance attributes start
    };
    // A buffer the renderer refills, with a copy of what it holds: only the part that
    // changed is sent, and nothing when nothing did.
    struct StreamBuffer {
        GLuint id = 0;
        GLsizeiptr capacity = 0;
        std::vector<unsigned char> held;
    };
    // One for each of the frame's sprite lists, so each keeps what it held.
    struct SpriteArray {
        GLuint vao = 0;
        StreamBuffer buffer;
    };
    void DrawSky(const SceneDraw& scene);
    void DrawMeshes(const SceneDraw& scene);
    // Adds the sprites drawn to `count` (one of the stats).
    void DrawSprites(const std::vector<Sprite>& sprites, SpriteArray& array, const SceneDraw& scene, bool glow,
                     uint32_t& count);
    void MakeSpriteArray(SpriteArray& array);
    void DrawFlames(const SceneDraw& scene);
    void DrawUi(const UiDraw& ui, int width, int height);
    // Into the buffer bound to `target` (GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER).
    void Upload(GLenum target, StreamBuffer& buffer, const void* data, std::size_t size);
    BatchArray& ArrayFor(std::size_t batch, MeshShape shape, uint32_t first);

    // Uniform locations, looked up once.
    struct MeshUniforms {
        GlUniform viewProj, cameraPos, lightDir, lightColor, ambient, fog, fogColor;
    };
    struct SpriteUniforms {
        GlUniform viewProj, cameraRight, cameraUp, cameraPos, fog, softness, markReach;
    };
    struct SkyUniforms {
        GlUniform cameraPos, forward, right, up, tanHalf, zenith, horizon, glow, hills, ground, groundY, fog, lightDir,
            lightColor, ambient;
    };
    struct FlameUniforms {
        GlUniform viewProj, cameraPos, cameraRight, fog, time;
    };
    struct UiUniforms {
        GlUniform viewport, font;
    };

    FontAtlas font_;
    GlState gl_;
    GlProgram meshProgram_, spriteProgram_, skyProgram_, uiProgram_, flameProgram_;
    FlameUniforms flame_{};
    GLuint flameVao_ = 0;
    StreamBuffer flameBuffer_;
    MeshUniforms mesh_{};
    SpriteUniforms sprite_{};
    SkyUniforms sky_{};
    UiUniforms ui_{};
    std::array<GpuMesh, kMeshShapeCount> meshes_{};
    std::vector<BatchArray> batchArrays_;
    StreamBuffer instanceBuffer_;
    GLuint spriteCorners_ = 0;
    SpriteArray glowSprites_, particleSprites_, markSprites_;
    GLuint skyVao_ = 0, skyCorners_ = 0;
    GLuint uiVao_ = 0;
    StreamBuffer uiVbo_, uiIbo_;
    GLuint fontTexture_ = 0;
    bool ready_ = false;
    bool finishEachFrame_ = false;

    SceneGather sceneGather_;
    UiGather uiGather_;
    SceneDraw sceneDraw_;
    UiDraw uiDraw_;
    RenderStats stats_;
};

} // namespace emberlane::render
