#pragma once
// A path through the child objects of the spline's object, in child order: each
// node's world position is a point of the centre line, its world rotation the heading
// a flame should take from there. The line is straight between nodes and distances
// along it are exact segment lengths. Objects that follow the spline must not be its
// children (every child is a node).
#include "engine/math/Vec3.hpp"
#include "engine/scene/Component.hpp"

#include <cstdint>
#include <vector>

namespace ember {

class Transform;

// A point of the centre line with the path's heading there; `right` is horizontal
// and to the right of `forward`, so `position + right * offset` is a lane.
struct SplinePoint {
    Vec3 position{};
    Vec3 forward{0, 0, 1};
    Vec3 right{1, 0, 0};
};

class Spline final : public Component {
    EMBER_COMPONENT(Spline)
public:
    // With 0, lanes beside the centre line turn at once at a node (the point beside
    // it jumps to the next segment's side). A positive radius turns the sideways
    // direction gradually over that much centre-line distance before and after each
    // inner node (at most half of each adjacent segment), so lanes sweep round a
    // bend. Either way every lane point stays at its offset from the same centre
    // point, so followers at equal centre-line distance stay abreast.
    float cornerRadius = 0;

    void VisitFields(FieldVisitor& v) override { v("cornerRadius", cornerRadius); }

    int NodeCount() const;
    Transform* Node(int index) const;       // null outside 0..NodeCount()-1
    float NodeDistance(int index) const;    // centre-line distance of the node from node 0
    float Length() const;
    // Clamped to 0..Length(). With a single node it is that node's pose; with none,
    // the spline object's own.
    SplinePoint Sample(float distance) const;

    // The nodes are read at most once per engine frame; after moving nodes within a
    // frame, call this to have the next query read them again.
    void MarkDirty() const { built_ = false; }

private:
    void Refresh() const;
    void Rebuild() const;

    // The cache is rebuilt in place (vectors keep their capacity), so queries do not
    // allocate once the node count is stable.
    mutable std::vector<Vec3> positions_;
    mutable std::vector<float> distances_;
    mutable std::vector<Vec3> forwards_; // per segment
    mutable std::vector<Vec3> rights_;   // per segment
    mutable uint64_t builtFrame_ = 0;
    mutable bool built_ = false;
};

} // namespace ember
