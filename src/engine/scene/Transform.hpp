#pragma once
// Position, rotation and scale of an object, relative to its parent. World values are
// cached: a change to a transform marks it and everything under it stale, and a stale
// world pose is worked out again, from the parent's cached one, when it is next read.
// So a parent's move is seen at once, and a read of an object that has not moved costs
// no parent chain. The results are the same, bit for bit, as working the chain out on
// every read.
#include "engine/math/Quat.hpp"
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

#include <vector>

namespace ember {

class Transform final : public Component {
    EMBER_COMPONENT(Transform)
public:
    Vec3 LocalPosition() const { return localPosition_; }
    Quat LocalRotation() const { return spinRate_ != 0 ? SpunRotation() : localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Moved();
    }
    void SetLocalRotation(Quat q) { SetRotationAtRest(q.Normalized()); }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Moved();
    }
    Vec3 LocalEulerAngles() const { return LocalRotation().ToEuler(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetRotationAtRest(Quat::FromEuler(degrees)); }

    // Turns the object about its parent's vertical axis at this many degrees a second
    // of game time, from its rotation now, until set to 0 (which leaves it where it has
    // turned to). Nothing runs per frame: the turn is worked out from the game time
    // when the rotation is read, at most once a frame, so a spinning coin that nobody
    // looks at costs nothing. Setting the rotation while it spins spins on from there.
    void SetSpin(float degreesPerSecond);
    float Spin() const { return spinRate_; }

    Vec3 Position() const {
        Refresh();
        return worldPosition_;
    }
    Quat Rotation() const {
        Refresh();
        return worldRotation_;
    }
    Vec3 LossyScale() const {
        Refresh();
        return worldScale_;
    }
    // Changes whenever this world pose may have changed (this transform's or one above
    // it was set, or it moved to another parent), except by a spin turning with game
    // time, which TurnsWithTime says. A reader that keeps something worked out from the
    // pose (a draw's matrix, a collider's shape) works it out again only when this
    // differs from what it kept, or while the pose turns with time.
    uint64_t WorldVersion() const {
        Refresh();
        return worldVersion_;
    }
    // This transform or one above it spins: its world pose changes with game time.
    bool TurnsWithTime() const { return underSpin_; }
    Vec3 EulerAngles() const { return Rotation().ToEuler(); }
    void SetPosition(Vec3 world);
    void SetRotation(Quat world);
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::FromEuler(degrees)); }

    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }

    // Turns the forward axis towards a world point.
    void LookAt(Vec3 worldPoint, Vec3 up = Vec3::Up());

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    Transform* Parent() const { return parent_; }
    // Keeps the world pose unless told otherwise. Refuses a parent that is this
    // transform or one of its descendants (a cycle), returning false.
    bool SetParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& Children() const { return children_; }
    bool IsChildOf(const Transform& ancestor) const;

private:
    friend class GameObject;
    friend class Scene;
    Quat SpunRotation() const;
    void SetRotationAtRest(Quat q); // the rotation a spin (if any) turns on from, now
    // The local pose changed: this world pose and every one under it are stale.
    void Moved() {
        if (!worldStale_) MarkStale();
    }
    void MarkStale();        // and tells the scene's watchers
    void MarkSubtreeStale();
    // Works the world pose out again if it is stale, or if it turns with a spin (this
    // one's or one above it) and was worked out at another game time.
    void Refresh() const {
        if (worldStale_ || (underSpin_ && worldTime_ != SpinTime())) Recompute();
    }
    void Recompute() const;
    static double SpinTime();
    void SetUnderSpin(bool under); // this subtree, as the spins above it now say

    Vec3 localPosition_{};
    Quat localRotation_ = Quat::Identity(); // while spinning: the rotation at spinFrom_
    float spinRate_ = 0;                    // degrees per second; 0: at rest
    double spinFrom_ = 0;                   // game time the spin turns from
    mutable double spunTime_ = 0;           // the game time spun_ was worked out for
    mutable bool spunValid_ = false;
    mutable Quat spun_ = Quat::Identity();
    bool underSpin_ = false;                // this transform or one above it spins
    // The cached world pose. Invariant: a transform that is not stale has a parent that
    // is not stale, so marking stops at a transform already marked.
    mutable bool worldStale_ = true;
    uint64_t worldVersion_ = 0;             // counts the times the pose went stale
    mutable double worldTime_ = 0;          // under a spin: the game time it holds
    mutable Vec3 worldPosition_{};
    mutable Quat worldRotation_ = Quat::Identity();
    mutable Vec3 worldScale_ = Vec3::One();
    Vec3 localScale_ = Vec3::One();
    Transform* parent_ = nullptr;            // parents outlive their children
    std::vector<Transform*> children_;
};

} // namespace ember
