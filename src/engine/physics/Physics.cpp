// Placeholder until the trigger detection lands; replaced by its owner.
#include "engine/physics/Physics.hpp"
namespace ember {
struct Physics::Impl {};
Physics::Physics() : impl_(std::make_unique<Impl>()) {}
Physics::~Physics() = default;
void Physics::Register(Collider&) {}
void Physics::Unregister(Collider&) {}
void Physics::Step() {}
std::size_t Physics::ColliderCount() const { return 0; }
std::size_t Physics::PairCount() const { return 0; }
} // namespace ember
