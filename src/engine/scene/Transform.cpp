#include "engine/scene/Transform.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/GameObject.hpp"

#include <algorithm>
#include <cmath>

namespace ember {

// The same operations, in the same order, as working the chain out on every read did
// (parent position + parent rotation * (parent scale * local position), and so on), so
// cached and uncached poses agree bit for bit.
void Transform::Recompute() const {
    const Quat local = LocalRotation();
    if (parent_) {
        parent_->Refresh();
        worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * Scale(parent_->worldScale_, localPosition_);
        worldRotation_ = (parent_->worldRotation_ * local).Normalized();
        worldScale_ = Scale(parent_->worldScale_, localScale_);
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = local;
        worldScale_ = localScale_;
    }
    worldStale_ = false;
    if (underSpin_) worldTime_ = SpinTime();
}

void Transform::MarkStale() {
    MarkSubtreeStale();
    Object().GetScene().TellMoved(*this);
}

void Transform::MarkSubtreeStale() {
    worldStale_ = true;
    ++worldVersion_;
    for (Transform* c : children_)
        if (!c->worldStale_) c->MarkSubtreeStale();
}

// The game time a spin reads; a transform outside any engine (a test's) stands at the
// time the spin began.
double Transform::SpinTime() { return Engine::HasCurrent() ? Engine::Current().Time().time : 0.0; }

Quat Transform::SpunRotation() const {
    const double now = SpinTime();
    if (!spunValid_ || spunTime_ != now) {
        // The angle from the time elapsed, reduced to one turn in double precision, so
        // it keeps its accuracy however long the run (fmod is exact on every platform).
        const double turned = std::fmod(static_cast<double>(spinRate_) * (now - spinFrom_), 360.0);
        spun_ = (Quat::AngleAxis(static_cast<float>(turned), Vec3::Up()) * localRotation_).Normalized();
        spunTime_ = now;
        spunValid_ = true;
    }
    return spun_;
}

void Transform::SetRotationAtRest(Quat q) {
    localRotation_ = q;
    spinFrom_ = SpinTime();
    spunValid_ = false;
    Moved();
}

void Transform::SetSpin(float degreesPerSecond) {
    if (spinRate_ != 0) SetRotationAtRest(SpunRotation());
    spinRate_ = degreesPerSecond;
    SetRotationAtRest(localRotation_);
    SetUnderSpin(spinRate_ != 0 || (parent_ && parent_->underSpin_));
}

void Transform::SetUnderSpin(bool under) {
    if (underSpin_ == under) return;
    underSpin_ = under;
    MarkStale();
    for (Transform* c : children_) c->SetUnderSpin(under || c->spinRate_ != 0);
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return Position() + Rotation() * Scale(LossyScale(), local);
}

// Undoes TransformPoint in reverse order: move, turn, scale. With an unrotated transform at x 10
// and scale 2, world x 14 gives 2. An axis scaled to zero gives 0 instead of dividing by it.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    const Vec3 s = LossyScale();
    const Vec3 r = Rotation().Inverse() * (world - Position());
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(r.x, s.x), safeDiv(r.y, s.y), safeDiv(r.z, s.z)};
}

void Transform::SetPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    Moved();
}

void Transform::SetRotation(Quat world) {
    SetRotationAtRest(parent_ ? (parent_->Rotation().Inverse() * world).Normalized() : world.Normalized());
}

void Transform::LookAt(Vec3 worldPoint, Vec3 up) {
    const Vec3 dir = worldPoint - Position();
    // Closer than about 1e-6 there is no usable direction, so the rotation stays.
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
    MarkStale();
    SetUnderSpin(spinRate_ != 0 || (parent_ && parent_->underSpin_));
    if (keepWorld) {
        SetPosition(pos);
        SetRotation(rot);
    }
    // Activity in the hierarchy follows the new parent.
    Object().HierarchyChanged();
    return true;
}

} // namespace ember
