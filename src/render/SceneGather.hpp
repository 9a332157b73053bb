#pragma once
// Reads a scene into a SceneDraw: the main camera, the look (fog, light) and the sky it
// gives, every active mesh renderer grouped by mesh and material, glows around compact
// emissive objects, the live particles, and the widest ground plane, whose colour and
// height the far ground carries on to the horizon. Reads only; keeps its buffers
// between frames.
//
// It keeps each mesh renderer's model matrix between frames and works it out again only
// when the object's world pose changed (Transform::WorldVersion), it turns with a spin,
// an animator moves it, or the renderer's own shape changed; and it passes over a mesh
// whose bounds, glow included, lie wholly outside the camera's view. Both leave the
// picture as it was: a kept matrix is the one the same operations gave, and what is
// passed over would have drawn nothing.
#include "engine/scene/Ref.hpp"
#include "render/DrawData.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace ember {
class Animator;
class Camera;
class ColourMark;
struct Material;
class GameObject;
enum class MeshKind : int32_t;
class MeshRenderer;
class ParticleEffect;
class Scene;
class Transform;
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
    // What a mesh renderer's draw keeps between frames, valid while its pose and shape
    // fields are as they were when it was worked out.
    struct MeshEntry {
        ember::Ref<const ember::MeshRenderer> renderer;
        uint64_t version = 0;  // the transform's WorldVersion the bound and model are for
        bool known = false;    // bound worked out for version
        bool modelKnown = false;
        bool pivotKnown = false;
        const ember::Transform* pivot = nullptr; // the animated object that moves it, if any
        ember::MeshKind mesh{};
        ember::Vec3 size{}, center{};
        float reach = 0;       // how far from the object's position it or its glow may draw
        Mat4 model;
        ember::Vec3 centre{};
        float radius = 0;
        float elongation = 0;
        float area = 0;        // of a plane, for the widest ground
        uint32_t part = 0;
    };
    MeshEntry& EntryFor(const ember::MeshRenderer& mr);
    bool Animated(const ember::Transform& t, const ember::Transform** pivot) const;
    void WorkOutModel(const ember::MeshRenderer& mr, const ember::Transform* pivot, MeshEntry& e) const;
    bool OutOfView(ember::Vec3 p, float reach) const;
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
    std::vector<const ember::MeshRenderer*> meshes_;  // this frame's, in scene order
    std::vector<const ember::GameObject*> animated_; // objects whose animator moves what is drawn
    std::vector<const ember::GameObject*> animatedBefore_; // last frame's
    bool animatedSame_ = false;
    std::vector<MeshEntry> entries_, nextEntries_;    // last frame's in scene order; this frame's
    std::size_t cursor_ = 0;                          // next of entries_ to match
    std::array<std::array<float, 4>, 6> planes_{};    // the view's, facing in, normalized
};

} // namespace emberlane::render
