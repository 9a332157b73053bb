#pragma once
// Reads a scene into a SceneDraw: the main camera, the look (fog, light) and the sky it
// gives, every active mesh renderer grouped by mesh and material, glows around compact
// emissive objects, the live particles, and the widest ground plane, whose colour and
// height the far ground carries on to the horizon. Reads only; keeps its buffers
// between frames.
#include "render/DrawData.hpp"

#include <array>
#include <vector>

namespace ember {
class Animator;
class Camera;
class ColourMark;
struct Material;
class MeshRenderer;
class ParticleEffect;
class Scene;
} // namespace ember

namespace emberlane::render {

// The scene's main camera by the engine's rule (the first enabled camera marked main,
// else the first enabled one), found in the given scene rather than the current one.
const ember::Camera* FindMainCamera(const ember::Scene& scene);

// What an animation controller's parameters do to the drawn object: a hop and squash
// after "Jump", a bob while "Running" or "IsWalking", a sway for "Dance", a flicker
// while "Burn". Offset in world units, scale about the controller's object.
struct AnimatorPose {
    ember::Vec3 offset{};
    ember::Vec3 scale = ember::Vec3::One();
};
AnimatorPose PoseOf(const ember::Animator& animator);

class SceneGather {
public:
    void Gather(const ember::Scene& scene, float framebufferWidth, float framebufferHeight, SceneDraw& out);
    // Colour marks are drawn only while the player has them on (they are by default).
    void SetColourMarks(bool on) { marks_ = on; }

private:
    struct Item {
        float depth;    // along the camera's view, for blended meshes
        uint32_t order; // index into staged_, which is scene order
        MeshShape shape;
        bool transparent;
    };
    void AddMesh(const ember::MeshRenderer& mr, ember::Vec3 camPos, ember::Vec3 camForward, SceneDraw& out);
    static void AddParticles(const ember::ParticleEffect& fx, SceneDraw& out);
    static void AddMark(const ember::ColourMark& mark, SceneDraw& out);
    void AddFlame(const Mat4& model, float designedHeight, const ember::Material& mat, SceneDraw& out);

    // Where each of a frame's flames stood last frame and how far it leans.
    struct FlameTrack {
        ember::Vec3 foot{};
        float lean = 0;
        bool known = false;
    };
    std::array<FlameTrack, 4> tracks_{};
    uint32_t flameCount_ = 0;
    double lastSeconds_ = 0;
    float frameDt_ = 0;

    bool marks_ = true;
    float largestGround_ = 0;
    std::vector<Item> items_;
    std::vector<MeshInstance> staged_;
};

} // namespace emberlane::render
