#pragma once
// Draws a scene with OpenGL ES 3.0 / WebGL2: the sky and far ground behind everything,
// lit, fogged meshes in instanced batches,
// glows around emissive objects, particles as sprites, then the screen-space UI. It
// only reads the scene. Needs a current GL context for its whole life.
#include "render/DrawData.hpp"
#include "render/FontAtlas.hpp"
#include "render/gl/GlProgram.hpp"
#include "render/RenderStats.hpp"
#include "render/SceneGather.hpp"
#include "render/UiGather.hpp"

#include <array>
#include <memory>
#include <string>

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
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        std::array<uint32_t, kMostMeshParts> partTriangles{}; // drawn per instance of each part
    };
    void DrawSky(const SceneDraw& scene);
    void DrawMeshes(const SceneDraw& scene);
    // Adds the sprites drawn to `count` (one of the stats).
    void DrawSprites(const std::vector<Sprite>& sprites, const SceneDraw& scene, bool glow, uint32_t& count);
    void DrawFlames(const SceneDraw& scene);
    void DrawUi(const UiDraw& ui, int width, int height);
    // Into the buffer bound to GL_ARRAY_BUFFER.
    static void Upload(GLsizeiptr& capacity, const void* data, GLsizeiptr size);

    // Uniform locations, looked up once.
    struct MeshUniforms {
        GLint viewProj, cameraPos, lightDir, lightColor, ambient, fog, fogColor;
    };
    struct SpriteUniforms {
        GLint viewProj, cameraRight, cameraUp, cameraPos, fog, softness, markReach;
    };
    struct SkyUniforms {
        GLint cameraPos, forward, right, up, tanHalf, zenith, horizon, glow, hills, ground, groundY, fog, lightDir,
            lightColor, ambient;
    };
    struct FlameUniforms {
        GLint viewProj, cameraPos, cameraRight, fog, time;
    };
    struct UiUniforms {
        GLint viewport, font;
    };

    FontAtlas font_;
    GlProgram meshProgram_, spriteProgram_, skyProgram_, uiProgram_, flameProgram_;
    FlameUniforms flame_{};
    GLuint flameVao_ = 0, flameBuffer_ = 0;
    GLsizeiptr flameCapacity_ = 0;
    MeshUniforms mesh_{};
    SpriteUniforms sprite_{};
    SkyUniforms sky_{};
    UiUniforms ui_{};
    std::array<GpuMesh, kMeshShapeCount> meshes_{};
    GLuint instanceBuffer_ = 0;
    GLsizeiptr instanceCapacity_ = 0;
    GLuint spriteVao_ = 0, spriteCorners_ = 0, spriteBuffer_ = 0;
    GLuint skyVao_ = 0, skyCorners_ = 0;
    GLsizeiptr spriteCapacity_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    GLsizeiptr uiVboCapacity_ = 0, uiIboCapacity_ = 0;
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
