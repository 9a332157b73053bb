/*
 * Turns gathered draw lists into OpenGL calls, pass by pass, and owns the buffers, vertex arrays
 * and font texture those passes use. Init has to succeed before Draw issues anything; Render
 * gathers the scene and the UI on the CPU and hands both lists to Draw. Draw runs sky, meshes,
 * glows, flames, particles, marks and UI in that order, and each pass sets the program, uniforms
 * and state it needs. Per-frame data goes through Upload, which compares it with a CPU copy and
 * sends just the changed span, while ArrayFor keeps the meshes' vertex array setup from one frame
 * to the next.
 */
#include "render/gl/Renderer.hpp"

#include "render/MeshData.hpp"
#include "render/SceneryMesh.hpp"
#include "render/gl/Shaders.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>

namespace emberlane::render {

namespace {

using Clock = std::chrono::steady_clock;

// Fractional milliseconds since `start`. The steady clock cannot go backwards, so a change of the
// system time does not disturb a measurement.
double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The switch has no default, so a compiler can warn when the enum gains a shape that has no case.
// A value outside the cases falls out of the switch and gets the box, so Init still has a mesh for
// that slot.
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

// With a buffer bound, glVertexAttribPointer reads its last argument as a byte offset into that
// buffer although its type is a pointer, hence the cast.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Packs start, end and an on switch into one vec3. The mesh, sprite and flame shaders multiply
// their fog by the third number, so 0 turns it off; the sky shader uses it to choose between this
// range and one of its own.
void SetFog(GlUniform& uniform, const ember::SceneLook& look) {
    uniform.Set(look.fogStart, look.fogEnd, look.fog ? 1.0f : 0.0f);
}

void SetVec3(GlUniform& uniform, ember::Vec3 v) { uniform.Set(v.x, v.y, v.z); }
void SetColor(GlUniform& uniform, ember::Color c) { uniform.Set(c.r, c.g, c.b); }

// How far two copies of `size` bytes agree from the front and from the back, in steps
// of a few dozen bytes: [*from, *to) holds every byte that differs.
void ChangedSpan(const unsigned char* held, const unsigned char* now, std::size_t size, std::size_t* from,
                 std::size_t* to) {
    // Example with size 200 where just byte 70 differs: bytes 0 to 63 agree, so lo stops at 64.
    // From the back, 136 to 199 and then 72 to 135 agree, and the last step of 8 bytes meets the
    // difference, so the span is [64, 72).
    constexpr std::size_t kStep = 64;
    std::size_t lo = 0;
    while (lo < size && std::memcmp(held + lo, now + lo, std::min(kStep, size - lo)) == 0) lo += kStep;
    // lo moves by whole steps and can pass the end (size 100 leaves it at 128), so equal copies
    // report `size` for both ends, an empty span. A size of 0 also ends here, with no byte read.
    if (lo >= size) {
        *from = *to = size;
        return;
    }
    std::size_t hi = size;
    while (hi > lo) {
        // The backward steps count from the true end, not from a multiple of 64, and the last one
        // is cut short at lo, so hi cannot drop below it.
        const std::size_t step = std::min(kStep, hi - lo);
        if (std::memcmp(held + hi - step, now + hi - step, step) != 0) break;
        hi -= step;
    }
    *from = lo;
    *to = hi;
}

} // namespace

// The context has to be current here still, as these are GL calls. Names start at 0 and stay 0 for
// whatever Init did not reach, so this also releases what a failed Init had made.
Renderer::~Renderer() {
    for (GpuMesh& m : meshes_) {
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    }
    for (BatchArray& a : batchArrays_) glDeleteVertexArrays(1, &a.vao);
    const GLuint buffers[] = {instanceBuffer_.id, spriteCorners_,     glowSprites_.buffer.id, particleSprites_.buffer.id,
                              markSprites_.buffer.id, skyCorners_, uiVbo_.id, uiIbo_.id, flameBuffer_.id};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    for (GLuint vao : {glowSprites_.vao, particleSprites_.vao, markSprites_.vao, flameVao_})
        if (vao) glDeleteVertexArrays(1, &vao);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
}

bool Renderer::Init(FontAtlas font, std::string* error) {
    font_ = std::move(font);
    // The programs come first, before the buffers and arrays below exist. The first one that fails
    // ends Init and leaves ready_ false, so a later Draw issues no GL call.
    if (!meshProgram_.Build(shaders::kMeshVertex, shaders::kMeshFragment, error)) return false;
    if (!spriteProgram_.Build(shaders::kSpriteVertex, shaders::kSpriteFragment, error)) return false;
    if (!skyProgram_.Build(shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
    if (!uiProgram_.Build(shaders::kUiVertex, shaders::kUiFragment, error)) return false;
    if (!flameProgram_.Build(shaders::kFlameVertex, shaders::kFlameFragment, error)) return false;
    const GlProgram& fp = flameProgram_;
    // These brace lists fill the uniform structs by position, so their order must follow the
    // members' order in the header. The members share one type: a swap would compile and send a
    // value to the wrong uniform.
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

    // Just the name is made here; Upload gives it storage. The name stays the same when that
    // storage grows, so attribute pointers set to this buffer stay valid.
    glGenBuffers(1, &instanceBuffer_.id);
    for (int s = 0; s < kMeshShapeCount; ++s) {
        // A mesh is stored at its enum value, so the shapes must run from 0 to kMeshShapeCount - 1
        // without gaps: DrawMeshes indexes meshes_ with a batch's shape.
        const MeshData data = BuildShape(static_cast<MeshShape>(s));
        GpuMesh& m = meshes_[static_cast<std::size_t>(s)];
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &m.ibo);
        // Bound with no vertex array bound: it is only being filled here.
        glBindVertexArray(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        // Indices are 16 bits wide, which has to match GL_UNSIGNED_SHORT in DrawMeshes; no mesh
        // can refer to a vertex above 65,535.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        for (int p = 0; p < kMostMeshParts; ++p)
            m.partTriangles[static_cast<std::size_t>(p)] = static_cast<uint32_t>(PartTriangles(data, p));
    }
    // More batches than a level draws, so that a frame never has to grow the list.
    batchArrays_.reserve(64);

    // Listed around the square, so a four-vertex triangle fan makes two triangles of it. The
    // buffer must exist before the sprite and flame arrays are made, because their attribute 0
    // reads it.
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    glGenBuffers(1, &spriteCorners_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteCorners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    MakeSpriteArray(glowSprites_);
    MakeSpriteArray(particleSprites_);
    MakeSpriteArray(markSprites_);

    // Flames: the sprites' corners, four attributes per card.
    glGenVertexArrays(1, &flameVao_);
    glBindVertexArray(flameVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteCorners_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &flameBuffer_.id);
    glBindBuffer(GL_ARRAY_BUFFER, flameBuffer_.id);
    // Reads a FlameCard as four vec4s in a row from x on, so its sixteen floats must stay
    // contiguous: attribute 3 starts 2 * 4 * 4 = 32 bytes after x. Divisor 1 advances them once
    // per card, while attribute 0 runs through the four corners for each card.
    for (GLuint a = 1; a <= 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(FlameCard),
                              Offset(offsetof(FlameCard, x) + (a - 1) * 4 * sizeof(float)));
        glVertexAttribDivisor(a, 1);
    }

    // One triangle that covers the whole screen.
    const float skyCorners[] = {-1, -1, 3, -1, -1, 3};
    // The long side from (3, -1) to (-1, 3) passes through (1, 1), so the whole screen square lies
    // inside the triangle and clipping removes the rest.
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(skyVao_);
    glGenBuffers(1, &skyCorners_);
    glBindBuffer(GL_ARRAY_BUFFER, skyCorners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof skyCorners, skyCorners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    glGenVertexArrays(1, &uiVao_);
    glBindVertexArray(uiVao_);
    glGenBuffers(1, &uiVbo_.id);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_.id);
    glGenBuffers(1, &uiIbo_.id);
    // A vertex array records the element buffer that is bound while it is bound, so this must come
    // after uiVao_ is bound. DrawUi relies on it: binding uiVao_ brings its index buffer back.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_.id);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, kind)));
    // Unbound so that a later element buffer bind cannot replace the one uiVao_ has recorded.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glGenTextures(1, &fontTexture_);
    // The only texture, on unit 0 for the whole life of the renderer.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    // The atlas has one byte per texel and its rows are packed. GL's default alignment of 4 would
    // expect a row of 510 texels to take 512 bytes and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.Width(), font_.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_.Pixels().data());
    // The default minifying filter needs mipmaps, and none are uploaded; without this line the
    // texture would be incomplete and text would not sample it properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // GL keeps an error flag until it is read, so one check here covers the creation calls above.
    // On failure ready_ stays false, and the objects already made are left to the destructor.
    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        if (error) *error = "GL error " + std::to_string(status) + " while creating the renderer's resources";
        return false;
    }
    ready_ = true;
    return true;
}

// glVertexAttribPointer captures the array buffer bound at the time of the call, so the corners
// are bound for attribute 0 and the array's own buffer for 1 to 3. Swapping those binds would make
// sprites read corners as instances. Needs spriteCorners_ to exist.
void Renderer::MakeSpriteArray(SpriteArray& array) {
    glGenVertexArrays(1, &array.vao);
    glBindVertexArray(array.vao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteCorners_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &array.buffer.id);
    glBindBuffer(GL_ARRAY_BUFFER, array.buffer.id);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Sprite), Offset(offsetof(Sprite, x)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Sprite), Offset(offsetof(Sprite, r)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Sprite), Offset(offsetof(Sprite, shape)));
    glVertexAttribDivisor(3, 1);
}

// Keeps `held` equal to what the GPU buffer contains, so unchanged data costs a compare and no
// transfer. For GL_ELEMENT_ARRAY_BUFFER the caller must first bind the vertex array that owns the
// buffer. A size of 0 sends nothing.
void Renderer::Upload(GLenum target, StreamBuffer& buffer, const void* data, std::size_t size) {
    // The element array buffer is the bound vertex array's; an array buffer is bound here.
    if (target == GL_ARRAY_BUFFER) gl_.BindArrayBuffer(buffer.id);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // For example, 1000 bytes into a new buffer allocate 2000, and a later 1500 bytes fit without
    // another allocation.
    if (static_cast<GLsizeiptr>(size) > buffer.capacity) {
        // Grown by doubling, so steady frames reallocate nothing; the copy kept beside
        // it has room for all of it.
        buffer.capacity = static_cast<GLsizeiptr>(size) * 2;
        // New storage has undefined contents, so all the data is sent and `held` is replaced
        // whole, with no comparison.
        glBufferData(target, buffer.capacity, nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(size), data);
        buffer.held.reserve(static_cast<std::size_t>(buffer.capacity));
        buffer.held.assign(bytes, bytes + size);
        return;
    }
    // Only what differs from what the buffer holds; bytes past what it held are new.
    const std::size_t common = std::min(size, buffer.held.size());
    // When the data shrinks, `held` keeps its longer tail, because the GPU buffer still contains
    // it; a later, longer upload is compared against that tail.
    std::size_t from = 0, to = 0;
    ChangedSpan(buffer.held.data(), bytes, common, &from, &to);
    // Example: 320 bytes held, 480 now, the first 320 equal. ChangedSpan gives 320 for both ends,
    // and the span becomes [320, 480). Had byte 0 differed, it would be all 480. `held` must grow
    // before the memcpy below writes into it.
    if (size > common) {
        from = std::min(from, common);
        to = size;
        buffer.held.resize(size);
    }
    if (from >= to) return;
    glBufferSubData(target, static_cast<GLintptr>(from), static_cast<GLsizeiptr>(to - from), bytes + from);
    std::memcpy(buffer.held.data() + from, bytes + from, to - from);
}

void Renderer::Render(const ember::Scene& scene, int width, int height) {
    const auto start = Clock::now();
    // The scene has to be gathered before the UI: the player's mark is a result of the first and
    // an input of the second.
    sceneGather_.Gather(scene, static_cast<float>(width), static_cast<float>(height), sceneDraw_);
    uiGather_.SetPlayerMark(sceneDraw_.playerMark);
    uiGather_.Gather(scene, font_, static_cast<float>(width), static_cast<float>(height), uiDraw_);
    const double gather = MsSince(start);
    Draw(sceneDraw_, uiDraw_, width, height);
    // Stored after Draw, because Draw starts by resetting stats_ and would wipe it.
    stats_.gatherMs = gather;
}

void Renderer::Draw(const SceneDraw& scene, const UiDraw& ui, int width, int height) {
    const auto start = Clock::now();
    stats_ = RenderStats{};
    // Before a successful Init this leaves zeroed stats and touches no GL state.
    if (!ready_) return;
    // Each pass sets the state it draws with and leaves it for the next to change.
    gl_.Viewport(0, 0, width, height);
    const ember::Color bg = scene.look.background;
    gl_.ClearColor(bg.r, bg.g, bg.b, 1.0f);
    // glClear obeys the depth mask, and the blended passes of the last frame may have left it off;
    // without this the old depth would survive and hide new meshes.
    gl_.DepthMask(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Without a camera there is no view to draw from, so the frame is the background colour and
    // the UI. The order matters: opaque meshes write the depth that later passes test against, and
    // those passes write none, so each blends over the ones before.
    if (scene.hasCamera) {
        DrawSky(scene);
        DrawMeshes(scene);
        DrawSprites(scene.glows, glowSprites_, scene, true, stats_.glows);
        DrawFlames(scene);
        DrawSprites(scene.particles, particleSprites_, scene, false, stats_.particles);
        DrawSprites(scene.marks, markSprites_, scene, false, stats_.marks);
    }
    DrawUi(ui, width, height);
    if (finishEachFrame_) glFinish();
    stats_.submitMs = MsSince(start);
}

void Renderer::DrawSky(const SceneDraw& scene) {
    gl_.UseProgram(skyProgram_.Id());
    SetVec3(sky_.cameraPos, scene.cameraPosition);
    SetVec3(sky_.forward, scene.cameraForward);
    SetVec3(sky_.right, scene.cameraRight);
    SetVec3(sky_.up, scene.cameraUp);
    sky_.tanHalf.Set(scene.tanHalfFovX, scene.tanHalfFovY);
    const SkyColors& k = scene.sky;
    SetColor(sky_.zenith, k.zenith);
    SetColor(sky_.horizon, k.horizon);
    SetColor(sky_.glow, k.glow);
    SetColor(sky_.hills, k.hills);
    SetColor(sky_.ground, k.ground);
    sky_.groundY.Set(scene.farGroundHeight);
    SetFog(sky_.fog, scene.look);
    // The shader uses this direction as it comes for the ground's diffuse light, so it must have
    // length 1.
    SetVec3(sky_.lightDir, scene.look.lightDirection.Normalized());
    SetColor(sky_.lightColor, scene.look.lightColor);
    SetColor(sky_.ambient, scene.look.ambient);
    // Behind everything: nothing tests against it and it leaves the depth cleared.
    gl_.Enable(GL_DEPTH_TEST, false);
    gl_.DepthMask(false);
    gl_.Enable(GL_BLEND, false);
    gl_.Enable(GL_CULL_FACE, false);
    gl_.BindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
}

// Binds the vertex array for the batch at this position in the frame and refreshes just what
// changed: mesh and first instance are remembered apart. The array stays bound for the caller's
// draw. The reference is good until a later call adds an entry.
Renderer::BatchArray& Renderer::ArrayFor(std::size_t batch, MeshShape shape, uint32_t first) {
    // The list grows by one at a time, so batches must be asked for in order from 0, as DrawMeshes
    // does.
    if (batch == batchArrays_.size()) {
        BatchArray made;
        glGenVertexArrays(1, &made.vao);
        batchArrays_.push_back(made);
    }
    BatchArray& a = batchArrays_[batch];
    gl_.BindVertexArray(a.vao);
    if (a.shape != static_cast<int>(shape)) {
        const GpuMesh& m = meshes_[static_cast<std::size_t>(shape)];
        gl_.BindArrayBuffer(m.vbo);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, px)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, nx)));
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, part)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        // The enabled flags and divisors live in the vertex array and are the same for each shape,
        // so they are set once, on its first use.
        if (a.shape < 0)
            for (GLuint at = 0; at <= 9; ++at) {
                glEnableVertexAttribArray(at);
                if (at >= 3) glVertexAttribDivisor(at, 1);
            }
        a.shape = static_cast<int>(shape);
    }
    if (a.first != first) {
        gl_.BindArrayBuffer(instanceBuffer_.id);
        // OpenGL ES 3.0 has no instanced draw that starts at a given instance, so the start goes
        // into the attribute offsets instead: each batch's instance 0 is really instance `first`
        // of the shared buffer.
        const std::size_t base = static_cast<std::size_t>(first) * sizeof(MeshInstance);
        // A matrix takes one attribute location per column: column 2 goes to location 5, 32 bytes
        // into the model.
        for (GLuint col = 0; col < 4; ++col)
            glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  Offset(base + offsetof(MeshInstance, model) + col * 4 * sizeof(float)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), Offset(base + offsetof(MeshInstance, color)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              Offset(base + offsetof(MeshInstance, emission)));
        glVertexAttribPointer(9, 1, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), Offset(base + offsetof(MeshInstance, part)));
        a.first = first;
    }
    return a;
}

void Renderer::DrawMeshes(const SceneDraw& scene) {
    if (scene.batches.empty()) return;
    gl_.UseProgram(meshProgram_.Id());
    mesh_.viewProj.SetMatrix(scene.viewProj.Data());
    SetVec3(mesh_.cameraPos, scene.cameraPosition);
    SetVec3(mesh_.lightDir, scene.look.lightDirection.Normalized());
    SetColor(mesh_.lightColor, scene.look.lightColor);
    SetColor(mesh_.ambient, scene.look.ambient);
    SetFog(mesh_.fog, scene.look);
    SetColor(mesh_.fogColor, scene.look.fogColor);

    // All batches share this one buffer, so it is filled once, before the loop; a batch is a range
    // of `count` instances from `first`.
    Upload(GL_ARRAY_BUFFER, instanceBuffer_, scene.instances.data(), scene.instances.size() * sizeof(MeshInstance));

    gl_.Enable(GL_DEPTH_TEST, true);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.CullFace(GL_BACK);
    // The world is left-handed (x right, y up, z forward) and the view turns it into
    // GL's right-handed eye space, a mirror image: the meshes' outward faces, wound
    // counter-clockwise about their normals, reach the screen clockwise.
    gl_.FrontFace(GL_CW);
    gl_.Enable(GL_BLEND, false);
    gl_.DepthMask(true);
    for (std::size_t i = 0; i < scene.batches.size(); ++i) {
        const MeshBatch& b = scene.batches[i];
        // Nothing in the loop turns blending off or depth writes on again, so opaque batches must
        // come before transparent ones in the list.
        if (b.transparent) {
            gl_.Enable(GL_BLEND, true);
            gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            gl_.DepthMask(false);
        }
        const GpuMesh& m = meshes_[static_cast<std::size_t>(b.shape)];
        // Planes and quads are seen from both sides (a lane seen from below in a jump).
        gl_.Enable(GL_CULL_FACE, b.shape != MeshShape::Plane && b.shape != MeshShape::Quad);
        ArrayFor(i, b.shape, b.first);
        // Sends the whole mesh for each instance, all variants included; the vertex shader
        // collapses the triangles whose part is not the instance's.
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(b.count));
        ++stats_.drawCalls;
        stats_.meshInstances += b.count;
        // A generated shape draws only its instance's variant: count what is drawn.
        for (uint32_t j = b.first; j < b.first + b.count; ++j) {
            const auto part = static_cast<std::size_t>(scene.instances[j].part);
            // A part number beyond the table counts as no triangles, which keeps the lookup in
            // bounds.
            stats_.triangles += part < m.partTriangles.size() ? m.partTriangles[part] : 0;
        }
    }
}

// Each list has its own array and buffer, so Upload compares it with its own last contents and not
// with another list's. An empty list returns early and leaves `count` as it was.
void Renderer::DrawSprites(const std::vector<Sprite>& sprites, SpriteArray& array, const SceneDraw& scene, bool glow,
                           uint32_t& count) {
    if (sprites.empty()) return;
    gl_.UseProgram(spriteProgram_.Id());
    sprite_.viewProj.SetMatrix(scene.viewProj.Data());
    SetVec3(sprite_.cameraRight, scene.cameraRight);
    SetVec3(sprite_.cameraUp, scene.cameraUp);
    SetVec3(sprite_.cameraPos, scene.cameraPosition);
    SetFog(sprite_.fog, scene.look);
    sprite_.softness.Set(glow ? 1.0f : 0.0f);
    // The view is 2 * tanHalfFovY tall at unit distance. With tanHalfFovY at 0.5 the reach is
    // 0.027, and the shader multiplies it by depth: 20 units away, a mark is at least 0.54 across.
    sprite_.markReach.Set(2.0f * scene.tanHalfFovY * kLeastMarkShare);
    gl_.BindVertexArray(array.vao);
    Upload(GL_ARRAY_BUFFER, array.buffer, sprites.data(), sprites.size() * sizeof(Sprite));
    gl_.Enable(GL_DEPTH_TEST, true);
    gl_.Enable(GL_CULL_FACE, false);
    gl_.DepthMask(false);
    gl_.Enable(GL_BLEND, true);
    // Added light gives the same sum in whatever order glows are drawn. The other sprites cover
    // each other in list order, as no depth is written.
    if (glow) gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE);
    else gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(sprites.size()));
    ++stats_.drawCalls;
    count += static_cast<uint32_t>(sprites.size());
}

void Renderer::DrawFlames(const SceneDraw& scene) {
    if (scene.flames.empty()) return;
    gl_.UseProgram(flameProgram_.Id());
    flame_.viewProj.SetMatrix(scene.viewProj.Data());
    SetVec3(flame_.cameraPos, scene.cameraPosition);
    // The card turns about the vertical to face the camera: fire rises straight up
    // whichever way the camera tilts.
    ember::Vec3 right{scene.cameraRight.x, 0, scene.cameraRight.z};
    // If the camera's right vector is almost vertical, its flattened form has no usable direction;
    // the x axis stands in, so nothing is divided by a length near zero.
    right = right.Length() > 1e-4f ? right.Normalized() : ember::Vec3{1, 0, 0};
    SetVec3(flame_.cameraRight, right);
    SetFog(flame_.fog, scene.look);
    flame_.time.Set(scene.seconds);
    gl_.BindVertexArray(flameVao_);
    Upload(GL_ARRAY_BUFFER, flameBuffer_, scene.flames.data(), scene.flames.size() * sizeof(FlameCard));
    gl_.Enable(GL_DEPTH_TEST, true);
    gl_.Enable(GL_CULL_FACE, false);
    gl_.DepthMask(false);
    gl_.Enable(GL_BLEND, true);
    // Premultiplied: the body covers what is behind it, its heat adds light around it.
    gl_.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(scene.flames.size()));
    ++stats_.drawCalls;
    stats_.flames += static_cast<uint32_t>(scene.flames.size());
    // A four-corner fan is two triangles per card.
    stats_.triangles += 2 * static_cast<uint32_t>(scene.flames.size());
}

// Runs last and without a depth test, so the UI covers the scene and its quads cover each other in
// index order.
void Renderer::DrawUi(const UiDraw& ui, int width, int height) {
    if (ui.Empty()) return;
    gl_.UseProgram(uiProgram_.Id());
    ui_.viewport.Set(static_cast<float>(width), static_cast<float>(height));
    ui_.font.SetInt(0);
    // The font is the only texture, on unit 0 from the start.
    gl_.BindVertexArray(uiVao_);
    Upload(GL_ARRAY_BUFFER, uiVbo_, ui.vertices.data(), ui.vertices.size() * sizeof(UiVertex));
    // Goes into the element buffer recorded in uiVao_, so that array has to be bound by now;
    // otherwise the indices would land in another array's buffer.
    Upload(GL_ELEMENT_ARRAY_BUFFER, uiIbo_, ui.indices.data(), ui.indices.size() * sizeof(uint32_t));
    gl_.Enable(GL_DEPTH_TEST, false);
    gl_.Enable(GL_CULL_FACE, false);
    gl_.Enable(GL_BLEND, true);
    gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(ui.indices.size()), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    // Six indices make one quad of two triangles.
    stats_.uiQuads = static_cast<uint32_t>(ui.indices.size() / 6);
}

} // namespace emberlane::render
