#pragma once
// GLSL ES 3.00 sources, valid for GLES 3 and WebGL2 alike.
namespace emberlane::render::shaders {

// Lit, fogged, instanced meshes: per-instance model matrix, colour and emission.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Camera-facing sprites: soft glows (additive) and particles.
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
// Living flames: camera-facing cards whose fire is drawn from noise in game time.
extern const char* const kFlameVertex;
extern const char* const kFlameFragment;
// The sky, the distant hills and the far ground, behind everything in one pass.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// Screen-space UI: solid shapes and distance-field text in one pass.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

} // namespace emberlane::render::shaders
