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
    Quat LocalRotation() const { return localRotation_; }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    void SetLocalRotation(Quat q) { localRotation_ = q.Normalized(); }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 LocalEulerAngles() const { return localRotation_.ToEuler(); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation_ = Quat::FromEuler(degrees); }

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
    Vec3 localPosition_{};
    Quat localRotation_ = Quat::Identity();
    Vec3 localScale_ = Vec3::One();
    Transform* parent_ = nullptr;            // parents outlive their children
    std::vector<Transform*> children_;
};

} // namespace ember
