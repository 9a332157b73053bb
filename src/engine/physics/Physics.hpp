#pragma once
// Trigger detection. Colliders register while their object is active; each frame's
// Step finds overlapping pairs (at least one side a trigger) and reports the pairs
// that began or ended overlapping since the previous step to both objects, in a
// deterministic order. A collider that is deactivated or destroyed leaves its pairs
// silently: no exit is reported to either side.
#include <cstdint>
#include <memory>

namespace ember {

class Collider;

class Physics {
public:
    Physics();
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    void Register(Collider& c);
    void Unregister(Collider& c);
    void Step();

    std::size_t ColliderCount() const;
    std::size_t PairCount() const; // overlapping pairs currently tracked

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ember
