#pragma once
// Reads a scene into a SceneDraw: the main camera, the look (fog, light) and the sky it
// gives, every active mesh renderer grouped by mesh and material, glows around compact
// emissive objects, the live particles, and the widest ground plane, whose colour and
// height the far ground carries on to the horizon. Reads only; keeps its buffers
// between frames.
//
// It keeps its own lists of what it draws (mesh renderers, busy particle effects,
// colour marks, animators), from what the scene tells it changed (SceneChanges), so a
// frame never walks the whole scene. The mesh renderers stand in a grid over the
// ground (ViewGrid), placed again only when their pose moved, so a frame looks at those
// the camera may see, plus those always read: planes (the widest colours the far
// ground), flames (they keep their lean), what an animator moves, and what turns with
// more than one spin. It keeps each mesh renderer's model matrix between frames and
// works it out again only when the object's world pose changed
// (Transform::WorldVersion), it turns with a spin, an animator moves it, or the
// renderer's own shape changed; and it passes over a mesh whose bounds, glow included,
// lie wholly outside the camera's view. None of it changes the picture: the meshes are
// drawn in scene order as before, a kept matrix is the one the same operations gave,
// and what is passed over would have drawn nothing. A renderer's mesh, size or centre
// set while it is out of view is seen when it is next looked at (nothing sets them while
// a level runs).
#include "engine/scene/Ref.hpp"
#include "render/DrawData.hpp"
#include "render/SceneChanges.hpp"
#include "render/ViewGrid.hpp"

#include <array>
#include <cstdint>
#include <utility>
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
    SceneGather();
    ~SceneGather();
    SceneGather(const SceneGather&) = delete;
    SceneGather& operator=(const SceneGather&) = delete;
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
    static constexpr uint32_t kNone = UINT32_MAX;
    // What the gather keeps of a listed mesh renderer, valid while its pose and shape
    // fields are as they were when it was worked out.
    struct MeshEntry {
        uint64_t key = 0;                       // scene order
        const ember::MeshRenderer* renderer = nullptr; // listed: alive (its end is told first)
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
        uint32_t always = kNone; // place in always_
    };
    // A listed component in scene order, and for a mesh renderer its slot.
    struct Listed {
        uint64_t key;
        const ember::Component* component;
        uint32_t slot;
        bool operator<(const Listed& o) const { return key < o.key; }
    };

    // A listed colour mark and the sign it gave, kept while its pose and fields stay.
    struct MarkEntry {
        uint64_t key;
        const ember::ColourMark* mark;
        Sprite sprite{};
        ember::Vec3 offset{};
        float size = 0;
        int shape = 0;
        bool player = false;
        bool known = false;
        bool turns = false; // under a spin: its place moves with game time
        bool operator<(const MarkEntry& o) const { return key < o.key; }
    };

    void ReadAfresh(const ember::Scene& scene);
    void ReadChanges();
    void ListMesh(const ember::MeshRenderer& mr);
    void UnlistMesh(uint64_t key, const ember::Component* address);
    static void Relist(std::vector<Listed>& list, uint64_t key, const ember::Component* address, bool live);
    void AnimatorChanged(uint32_t object, const ember::GameObject* o);
    template <class Fn>
    void ForEachUnder(const ember::Transform& root, Fn&& fn); // every component of the subtree
    void Replace(const ember::Transform& root); // every listed renderer and mark under it, again
    void LeaveAlways(uint32_t slot);
    uint32_t SlotOf(const ember::Component& c) const;
    bool Refresh(MeshEntry& e) const; // false when nothing it keeps needed working out
    void Place(uint32_t slot);
    bool Animated(const ember::Transform& t, const ember::Transform** pivot) const;
    void WorkOutModel(const ember::MeshRenderer& mr, const ember::Transform* pivot, MeshEntry& e) const;
    bool OutOfView(ember::Vec3 p, float reach) const;
    void AddMesh(uint32_t slot, ember::Vec3 camPos, ember::Vec3 camForward, SceneDraw& out);
    static void AddParticles(const ember::ParticleEffect& fx, SceneDraw& out);
    // `live`: the mark itself if it counts, else null.
    void RelistMark(uint64_t key, const ember::Component* address, const ember::ColourMark* live);
    static void AddMark(MarkEntry& entry, SceneDraw& out);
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

    SceneChanges changes_;
    std::vector<MeshEntry> entries_;        // by slot
    std::vector<uint32_t> freeSlots_;
    std::vector<Listed> meshes_, effects_;  // live, in scene order
    std::vector<MarkEntry> marksListed_;    // likewise
    // Objects whose animator moves what is drawn, by object order.
    std::vector<std::pair<uint32_t, const ember::GameObject*>> animated_;
    std::vector<uint32_t> always_;          // slots looked at every frame
    ViewGrid grid_;                         // the other slots, by where they stand
    std::vector<std::pair<uint64_t, uint32_t>> visit_; // this frame's slots, in scene order
    std::vector<const ember::Transform*> walk_;        // a subtree being walked
    ViewPlanes6 planes_{};                  // the view's, facing in, normalized
};

} // namespace emberlane::render
