#pragma once
// Where the things a frame may draw stand: square cells over the ground (x and z), each
// knowing the box its members fill, so a frame finds what may lie in the camera's view
// by testing the cells under the view, not every member. A member is a sphere that
// holds all it may draw, kept under a small number (the caller's slot).
//
// What it finds is a superset of the members whose sphere meets the view volume: the
// caller still tests each one it is handed. Members outside the ground the grid was
// laid over go to its border cells, whose boxes say where they really are.
#include "engine/math/Vec3.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace emberlane::render {

// The six planes of a view volume, facing in, of unit normal: a point's signed distance
// is the dot product plus the fourth value.
using ViewPlanes6 = std::array<std::array<float, 4>, 6>;

class ViewGrid {
public:
    // Empties it and lays cells over the ground from lo to hi (x and z), about `cell`
    // wide (wider if the ground is too large for a sensible number of cells), with room
    // for members numbered below `slots`.
    void Reset(ember::Vec3 lo, ember::Vec3 hi, float cell, std::size_t slots);
    // Adds the member or moves it to where it now stands.
    void Put(uint32_t slot, ember::Vec3 centre, float radius);
    // Takes the member out, if it is in.
    void Take(uint32_t slot);
    bool Has(uint32_t slot) const { return slot < members_.size() && members_[slot].cell != kNone; }

    // Calls fn(slot) for each member whose sphere may meet the volume, cell by cell.
    // A cell's members come in no particular order.
    template <class Fn>
    void Visit(const ViewPlanes6& planes, Fn&& fn);

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    // Each cell's members are linked through the members' own records, so moving
    // between cells never allocates.
    struct Member {
        ember::Vec3 centre{};
        float radius = 0;
        uint32_t cell = kNone;
        uint32_t prev = kNone, next = kNone;
    };
    struct Cell {
        uint32_t first = kNone;
        uint32_t count = 0;
        ember::Vec3 lo{}, hi{}; // the box the members' spheres fill
        bool loose = false;     // lo and hi may be wider than the members now need
    };
    uint32_t CellAt(ember::Vec3 p) const;
    void Link(uint32_t slot, uint32_t cell);
    void Unlink(uint32_t slot);
    void Tighten(Cell& cell);
    // The range of cell columns and rows under the volume, or false to visit them all.
    bool Under(const ViewPlanes6& planes, int range[4]) const;
    static bool Outside(const ViewPlanes6& planes, ember::Vec3 lo, ember::Vec3 hi);
    static bool Outside(const ViewPlanes6& planes, ember::Vec3 centre, float radius);

    std::vector<Cell> cells_;
    std::vector<Member> members_; // by slot
    float x0_ = 0, z0_ = 0, size_ = 1;
    int nx_ = 0, nz_ = 0;
    float widest_ = 0; // the largest member radius since the reset
};

template <class Fn>
void ViewGrid::Visit(const ViewPlanes6& planes, Fn&& fn) {
    if (cells_.empty()) return;
    int r[4] = {0, nx_ - 1, 0, nz_ - 1};
    if (!Under(planes, r)) r[0] = 0, r[1] = nx_ - 1, r[2] = 0, r[3] = nz_ - 1;
    for (int z = r[2]; z <= r[3]; ++z)
        for (int x = r[0]; x <= r[1]; ++x) {
            Cell& cell = cells_[static_cast<std::size_t>(z) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(x)];
            if (cell.count == 0) continue;
            if (cell.loose) Tighten(cell);
            if (Outside(planes, cell.lo, cell.hi)) continue;
            for (uint32_t m = cell.first; m != kNone; m = members_[m].next)
                if (!Outside(planes, members_[m].centre, members_[m].radius)) fn(m);
        }
}

} // namespace emberlane::render
