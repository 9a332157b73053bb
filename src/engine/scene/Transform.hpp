#pragma once
// Position, rotation and scale of an object, relative to its parent. World values are
// computed on demand from the parent chain, so a parent's move is seen at once.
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
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    void SetLocalRotation(Quat q) { SetRotationAtRest(q.Normalized()); }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 LocalEulerAngles() const { return LocalRotation().ToEuler(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetRotationAtRest(Quat::FromEuler(degrees)); }

    // Turns the object about its parent's vertical axis at this many degrees a second
    // of game time, from its rotation now, until set to 0 (which leaves it where it has
    // turned to). Nothing runs per frame: the turn is worked out from the game time
    // when the rotation is read, at most once a frame, so a spinning coin that nobody
    // looks at costs nothing. Setting the rotation while it spins spins on from there.
    void SetSpin(float degreesPerSecond);
    float Spin() const { return spinRate_; }

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 LossyScale() const;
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

    Vec3 localPosition_{};
    Quat localRotation_ = Quat::Identity(); // while spinning: the rotation at spinFrom_
    float spinRate_ = 0;                    // degrees per second; 0: at rest
    double spinFrom_ = 0;                   // game time the spin turns from
    mutable uint64_t spunFrame_ = 0;        // the frame spun_ was worked out for, + 1
    mutable Quat spun_ = Quat::Identity();
    Vec3 localScale_ = Vec3::One();
    Transform* parent_ = nullptr;            // parents outlive their children
    std::vector<Transform*> children_;
};

} // namespace ember
