#pragma once
// Trigger detection. Colliders register while their object is active; each frame's
// Step finds overlapping pairs (at least one side a trigger) and reports the pairs
// that began or ended overlapping since the previous step to both objects, in a
// deterministic order. A collider that is deactivated or destroyed leaves its pairs
// silently: no exit is reported to either side.
//
// Order of reports within a step: first every pair that ended, then every pair that
// began, each list in ascending (smaller id, larger id) order; for a pair the object
// of the smaller id hears the other collider first. Ids grow with each registration,
// so a collider that is re-enabled comes back with a new, larger id. A report is
// skipped for a side whose pair has meanwhile lost a collider (a handler deactivated
// it). Two colliders of the same object never pair.
//
// Broad phase: static colliders go into a uniform grid once, when the first step
// after their registration takes them in; only moving colliders are tested each step,
// against the grid and against each other. The grid's cells are found by hashing, so
// a query costs the same however long the track is, and a static collider spanning
// several cells of a query is tested once. A moving collider keeps the statics of the
// cells it covers while its bounds stay within those cells and no static joins the
// grid, and its shape while its pose, centre and size stay the same (a spin above it
// turns it every step), so a step over a running track mostly just runs the exact
// tests.
#include <cstddef>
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
    // Takes a registered collider's `moving` flag (and a static one's shape) afresh
    // at the next step, keeping its id and contacts.
    void Refresh(Collider& c);
    void Step();

    std::size_t ColliderCount() const;
    std::size_t PairCount() const; // overlapping pairs currently tracked

    // Edge of a grid cell in world units (default 4). Changing it re-indexes every
    // static collider at the next step.
    void SetCellSize(float size);
    float CellSize() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ember
