#include "engine/scene/Transform.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/GameObject.hpp"

#include <algorithm>
#include <cmath>

namespace ember {

Vec3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::Rotation() const {
    return parent_ ? (parent_->Rotation() * LocalRotation()).Normalized() : LocalRotation();
}

namespace {
// The game time and frame a spin reads; a transform outside any engine (a test's) stands
// at the time the spin began.
FrameTime SpinClock() { return Engine::HasCurrent() ? Engine::Current().Time() : FrameTime{}; }
} // namespace

Quat Transform::SpunRotation() const {
    const FrameTime clock = SpinClock();
    if (spunFrame_ != clock.frame + 1) {
        // The angle from the time elapsed, reduced to one turn in double precision, so
        // it keeps its accuracy however long the run (fmod is exact on every platform).
        const double turned = std::fmod(static_cast<double>(spinRate_) * (clock.time - spinFrom_), 360.0);
        spun_ = (Quat::AngleAxis(static_cast<float>(turned), Vec3::Up()) * localRotation_).Normalized();
        spunFrame_ = clock.frame + 1;
    }
    return spun_;
}

void Transform::SetRotationAtRest(Quat q) {
    localRotation_ = q;
    spinFrom_ = SpinClock().time;
    spunFrame_ = 0;
}

void Transform::SetSpin(float degreesPerSecond) {
    if (spinRate_ != 0) SetRotationAtRest(SpunRotation());
    spinRate_ = degreesPerSecond;
    SetRotationAtRest(localRotation_);
}

Vec3 Transform::LossyScale() const {
    return parent_ ? Scale(parent_->LossyScale(), localScale_) : localScale_;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return Position() + Rotation() * Scale(LossyScale(), local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const Vec3 s = LossyScale();
    const Vec3 r = Rotation().Inverse() * (world - Position());
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(r.x, s.x), safeDiv(r.y, s.y), safeDiv(r.z, s.z)};
}

void Transform::SetPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(Quat world) {
    SetRotationAtRest(parent_ ? (parent_->Rotation().Inverse() * world).Normalized() : world.Normalized());
}

void Transform::LookAt(Vec3 worldPoint, Vec3 up) {
    const Vec3 dir = worldPoint - Position();
    if (dir.SqrLength() < 1e-12f) return;
    SetRotation(Quat::LookRotation(dir, up));
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

bool Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return true;
    if (parent && parent->IsChildOf(*this)) return false;
    const Vec3 pos = Position();
    const Quat rot = Rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        SetPosition(pos);
        SetRotation(rot);
    }
    // Activity in the hierarchy follows the new parent.
    Object().HierarchyChanged();
    return true;
}

} // namespace ember
