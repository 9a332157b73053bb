#include "render/gl/Renderer.hpp"

#include "render/MeshData.hpp"
#include "render/SceneryMesh.hpp"
#include "render/gl/Shaders.hpp"

#include <chrono>
#include <cstddef>

namespace emberlane::render {

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

MeshData BuildShape(MeshShape shape) {
    switch (shape) {
    case MeshShape::Box: return MakeBox();
    case MeshShape::Sphere: return MakeSphere();
    case MeshShape::Cylinder: return MakeCylinder();
    case MeshShape::Cone: return MakeCone();
    case MeshShape::Plane: return MakePlane();
    case MeshShape::Quad: return MakeQuad();
    case MeshShape::Rock: return MakeRocks();
    case MeshShape::Spire: return MakeSpires();
    case MeshShape::Log: return MakeLogs();
    }
    return MakeBox();
}

// The least height of a colour mark's sign on screen, as a share of the screen's height
// (17 pixels of a 640-pixel-tall phone).
constexpr float kLeastMarkShare = 0.027f;

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

void SetFog(GLint location, const ember::SceneLook& look) {
    glUniform3f(location, look.fogStart, look.fogEnd, look.fog ? 1.0f : 0.0f);
}

} // namespace

Renderer::~Renderer() {
    for (GpuMesh& m : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    }
    const GLuint buffers[] = {instanceBuffer_, spriteCorners_, spriteBuffer_, skyCorners_, uiVbo_, uiIbo_, flameBuffer_};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    if (spriteVao_) glDeleteVertexArrays(1, &spriteVao_);
    if (flameVao_) glDeleteVertexArrays(1, &flameVao_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
}

bool Renderer::Init(FontAtlas font, std::string* error) {
    font_ = std::move(font);
    if (!meshProgram_.Build(shaders::kMeshVertex, shaders::kMeshFragment, error)) return false;
    if (!spriteProgram_.Build(shaders::kSpriteVertex, shaders::kSpriteFragment, error)) return false;
    if (!skyProgram_.Build(shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
    if (!uiProgram_.Build(shaders::kUiVertex, shaders::kUiFragment, error)) return false;
    if (!flameProgram_.Build(shaders::kFlameVertex, shaders::kFlameFragment, error)) return false;
    const GlProgram& fp = flameProgram_;
    flame_ = {fp.Uniform("u_viewProj"), fp.Uniform("u_cameraPos"), fp.Uniform("u_cameraRight"), fp.Uniform("u_fog"),
              fp.Uniform("u_time")};
    const GlProgram& mp = meshProgram_;
    mesh_ = {mp.Uniform("u_viewProj"), mp.Uniform("u_cameraPos"), mp.Uniform("u_lightDir"), mp.Uniform("u_lightColor"),
             mp.Uniform("u_ambient"),  mp.Uniform("u_fog"),       mp.Uniform("u_fogColor")};
    const GlProgram& sp = spriteProgram_;
    sprite_ = {sp.Uniform("u_viewProj"), sp.Uniform("u_cameraRight"), sp.Uniform("u_cameraUp"),
               sp.Uniform("u_cameraPos"), sp.Uniform("u_fog"), sp.Uniform("u_softness"), sp.Uniform("u_markReach")};
    const GlProgram& kp = skyProgram_;
    sky_ = {kp.Uniform("u_cameraPos"), kp.Uniform("u_forward"),    kp.Uniform("u_right"),      kp.Uniform("u_up"),
            kp.Uniform("u_tanHalf"),   kp.Uniform("u_zenith"),     kp.Uniform("u_horizon"),    kp.Uniform("u_glow"),
            kp.Uniform("u_hills"),     kp.Uniform("u_ground"),     kp.Uniform("u_groundY"),    kp.Uniform("u_fog"),
            kp.Uniform("u_lightDir"),  kp.Uniform("u_lightColor"), kp.Uniform("u_ambient")};
    ui_ = {uiProgram_.Uniform("u_viewport"), uiProgram_.Uniform("u_font")};

    glGenBuffers(1, &instanceBuffer_);
    for (int s = 0; s < kMeshShapeCount; ++s) {
        const MeshData data = BuildShape(static_cast<MeshShape>(s));
        GpuMesh& m = meshes_[static_cast<std::size_t>(s)];
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, px)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, nx)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, part)));
        glGenBuffers(1, &m.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        for (int p = 0; p < kMostMeshParts; ++p)
            m.partTriangles[static_cast<std::size_t>(p)] = static_cast<uint32_t>(PartTriangles(data, p));
        for (GLuint a = 3; a <= 9; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }

    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &spriteVao_);
    glBindVertexArray(spriteVao_);
    glGenBuffers(1, &spriteCorners_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteCorners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &spriteBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Sprite), Offset(offsetof(Sprite, x)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Sprite), Offset(offsetof(Sprite, r)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Sprite), Offset(offsetof(Sprite, shape)));
    glVertexAttribDivisor(3, 1);

    // Flames: the sprites' corners, four attributes per card.
    glGenVertexArrays(1, &flameVao_);
    glBindVertexArray(flameVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteCorners_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &flameBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, flameBuffer_);
    for (GLuint a = 1; a <= 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(FlameCard),
                              Offset(offsetof(FlameCard, x) + (a - 1) * 4 * sizeof(float)));
        glVertexAttribDivisor(a, 1);
    }

    // One triangle that covers the whole screen.
    const float skyCorners[] = {-1, -1, 3, -1, -1, 3};
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(skyVao_);
    glGenBuffers(1, &skyCorners_);
    glBindBuffer(GL_ARRAY_BUFFER, skyCorners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof skyCorners, skyCorners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    glGenVertexArrays(1, &uiVao_);
    glBindVertexArray(uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, kind)));
    glBindVertexArray(0);

    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.Width(), font_.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_.Pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        if (error) *error = "GL error " + std::to_string(status) + " while creating the renderer's resources";
        return false;
    }
    ready_ = true;
    return true;
}

void Renderer::Upload(GLsizeiptr& capacity, const void* data, GLsizeiptr size) {
    // Grow by doubling and orphan-and-refill otherwise: the driver never stalls on a
    // buffer the GPU is still reading, and steady frames reallocate nothing.
    if (size > capacity) {
        capacity = size * 2;
        glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, size, data);
}

void Renderer::Render(const ember::Scene& scene, int width, int height) {
    const auto start = Clock::now();
    sceneGather_.Gather(scene, static_cast<float>(width), static_cast<float>(height), sceneDraw_);
    uiGather_.SetPlayerMark(sceneDraw_.playerMark);
    uiGather_.Gather(scene, font_, static_cast<float>(width), static_cast<float>(height), uiDraw_);
    const double gather = MsSince(start);
    Draw(sceneDraw_, uiDraw_, width, height);
    stats_.gatherMs = gather;
}

void Renderer::Draw(const SceneDraw& scene, const UiDraw& ui, int width, int height) {
    const auto start = Clock::now();
    stats_ = RenderStats{};
    if (!ready_) return;
    glViewport(0, 0, width, height);
    const ember::Color bg = scene.look.background;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (scene.hasCamera) {
        DrawSky(scene);
        DrawMeshes(scene);
        DrawSprites(scene.glows, scene, true, stats_.glows);
        DrawFlames(scene);
        DrawSprites(scene.particles, scene, false, stats_.particles);
        DrawSprites(scene.marks, scene, false, stats_.marks);
    }
    DrawUi(ui, width, height);
    glBindVertexArray(0);
    if (finishEachFrame_) glFinish();
    stats_.submitMs = MsSince(start);
}

void Renderer::DrawSky(const SceneDraw& scene) {
    skyProgram_.Use();
    auto vec3 = [](GLint at, ember::Vec3 v) { glUniform3f(at, v.x, v.y, v.z); };
    auto color = [](GLint at, ember::Color c) { glUniform3f(at, c.r, c.g, c.b); };
    vec3(sky_.cameraPos, scene.cameraPosition);
    vec3(sky_.forward, scene.cameraForward);
    vec3(sky_.right, scene.cameraRight);
    vec3(sky_.up, scene.cameraUp);
    glUniform2f(sky_.tanHalf, scene.tanHalfFovX, scene.tanHalfFovY);
    const SkyColors& k = scene.sky;
    color(sky_.zenith, k.zenith);
    color(sky_.horizon, k.horizon);
    color(sky_.glow, k.glow);
    color(sky_.hills, k.hills);
    color(sky_.ground, k.ground);
    glUniform1f(sky_.groundY, scene.farGroundHeight);
    SetFog(sky_.fog, scene.look);
    vec3(sky_.lightDir, scene.look.lightDirection.Normalized());
    color(sky_.lightColor, scene.look.lightColor);
    color(sky_.ambient, scene.look.ambient);
    // Behind everything: nothing tests against it and it leaves the depth cleared.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
}

void Renderer::DrawMeshes(const SceneDraw& scene) {
    if (scene.batches.empty()) return;
    meshProgram_.Use();
    glUniformMatrix4fv(mesh_.viewProj, 1, GL_FALSE, scene.viewProj.Data());
    const ember::Vec3 c = scene.cameraPosition;
    glUniform3f(mesh_.cameraPos, c.x, c.y, c.z);
    const ember::Vec3 l = scene.look.lightDirection.Normalized();
    glUniform3f(mesh_.lightDir, l.x, l.y, l.z);
    const ember::Color lc = scene.look.lightColor, am = scene.look.ambient, fc = scene.look.fogColor;
    glUniform3f(mesh_.lightColor, lc.r, lc.g, lc.b);
    glUniform3f(mesh_.ambient, am.r, am.g, am.b);
    SetFog(mesh_.fog, scene.look);
    glUniform3f(mesh_.fogColor, fc.r, fc.g, fc.b);

    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    Upload(instanceCapacity_, scene.instances.data(),
           static_cast<GLsizeiptr>(scene.instances.size() * sizeof(MeshInstance)));

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The world is left-handed (x right, y up, z forward) and the view turns it into
    // GL's right-handed eye space, a mirror image: the meshes' outward faces, wound
    // counter-clockwise about their normals, reach the screen clockwise.
    glFrontFace(GL_CW);
    bool blending = false;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const MeshBatch& b : scene.batches) {
        if (b.transparent && !blending) {
            blending = true;
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        const GpuMesh& m = meshes_[static_cast<std::size_t>(b.shape)];
        // Planes and quads are seen from both sides (a lane seen from below in a jump).
        if (b.shape == MeshShape::Plane || b.shape == MeshShape::Quad) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        glBindVertexArray(m.vao);
        const std::size_t base = static_cast<std::size_t>(b.first) * sizeof(MeshInstance);
        for (GLuint col = 0; col < 4; ++col)
            glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  Offset(base + offsetof(MeshInstance, model) + col * 4 * sizeof(float)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), Offset(base + offsetof(MeshInstance, color)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              Offset(base + offsetof(MeshInstance, emission)));
        glVertexAttribPointer(9, 1, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), Offset(base + offsetof(MeshInstance, part)));
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(b.count));
        ++stats_.drawCalls;
        stats_.meshInstances += b.count;
        // A generated shape draws only its instance's variant: count what is drawn.
        for (uint32_t i = b.first; i < b.first + b.count; ++i) {
            const auto part = static_cast<std::size_t>(scene.instances[i].part);
            stats_.triangles += part < m.partTriangles.size() ? m.partTriangles[part] : 0;
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::DrawSprites(const std::vector<Sprite>& sprites, const SceneDraw& scene, bool glow, uint32_t& count) {
    if (sprites.empty()) return;
    spriteProgram_.Use();
    glUniformMatrix4fv(sprite_.viewProj, 1, GL_FALSE, scene.viewProj.Data());
    const ember::Vec3 r = scene.cameraRight, u = scene.cameraUp, c = scene.cameraPosition;
    glUniform3f(sprite_.cameraRight, r.x, r.y, r.z);
    glUniform3f(sprite_.cameraUp, u.x, u.y, u.z);
    glUniform3f(sprite_.cameraPos, c.x, c.y, c.z);
    SetFog(sprite_.fog, scene.look);
    glUniform1f(sprite_.softness, glow ? 1.0f : 0.0f);
    glUniform1f(sprite_.markReach, 2.0f * scene.tanHalfFovY * kLeastMarkShare);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    Upload(spriteCapacity_, sprites.data(), static_cast<GLsizeiptr>(sprites.size() * sizeof(Sprite)));
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    if (glow) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(sprites.size()));
    ++stats_.drawCalls;
    count += static_cast<uint32_t>(sprites.size());
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::DrawFlames(const SceneDraw& scene) {
    if (scene.flames.empty()) return;
    flameProgram_.Use();
    glUniformMatrix4fv(flame_.viewProj, 1, GL_FALSE, scene.viewProj.Data());
    const ember::Vec3 c = scene.cameraPosition;
    glUniform3f(flame_.cameraPos, c.x, c.y, c.z);
    // The card turns about the vertical to face the camera: fire rises straight up
    // whichever way the camera tilts.
    ember::Vec3 right{scene.cameraRight.x, 0, scene.cameraRight.z};
    right = right.Length() > 1e-4f ? right.Normalized() : ember::Vec3{1, 0, 0};
    glUniform3f(flame_.cameraRight, right.x, right.y, right.z);
    SetFog(flame_.fog, scene.look);
    glUniform1f(flame_.time, scene.seconds);
    glBindVertexArray(flameVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flameBuffer_);
    Upload(flameCapacity_, scene.flames.data(), static_cast<GLsizeiptr>(scene.flames.size() * sizeof(FlameCard)));
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Premultiplied: the body covers what is behind it, its heat adds light around it.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(scene.flames.size()));
    ++stats_.drawCalls;
    stats_.flames += static_cast<uint32_t>(scene.flames.size());
    stats_.triangles += 2 * static_cast<uint32_t>(scene.flames.size());
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::DrawUi(const UiDraw& ui, int width, int height) {
    if (ui.Empty()) return;
    uiProgram_.Use();
    glUniform2f(ui_.viewport, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(ui_.font, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    Upload(uiVboCapacity_, ui.vertices.data(), static_cast<GLsizeiptr>(ui.vertices.size() * sizeof(UiVertex)));
    const auto indexBytes = static_cast<GLsizeiptr>(ui.indices.size() * sizeof(uint32_t));
    if (indexBytes > uiIboCapacity_) {
        uiIboCapacity_ = indexBytes * 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, uiIboCapacity_, nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, ui.indices.data());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(ui.indices.size()), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.uiQuads = static_cast<uint32_t>(ui.indices.size() / 6);
    glDisable(GL_BLEND);
}

} // namespace emberlane::render
