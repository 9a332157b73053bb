/*
 * Files spheres in linked lists by ground cell and works out which cells a view volume can touch.
 * Put stores a sphere only in the cell that holds its centre, so Under widens its range by the
 * largest radius. Boxes grow at once in Put but shrink late: a move within a cell, or out of one
 * that others still occupy, marks it loose, and Tighten rebuilds the box from the list. Reset must
 * run before the first Put, since CellAt needs at least one column and row.
 */
#include "render/ViewGrid.hpp"

#include <algorithm>
#include <cmath>

namespace emberlane::render {

using ember::Vec3;

namespace {

// Room for rounding: a member or a cell is passed over only when it lies this much
// (in world units, the planes being of unit normal) beyond a plane.
constexpr float kSlack = 0.5f;
// At most this many cells along each side of the ground.
constexpr int kMostCells = 256;

float SignedDistance(const std::array<float, 4>& p, Vec3 v) { return p[0] * v.x + p[1] * v.y + p[2] * v.z + p[3]; }

// Where three planes meet.
Vec3 Meet(const std::array<float, 4>& a, const std::array<float, 4>& b, const std::array<float, 4>& c) {
    const Vec3 na{a[0], a[1], a[2]}, nb{b[0], b[1], b[2]}, nc{c[0], c[1], c[2]};
    const Vec3 bc = ember::Cross(nb, nc), ca = ember::Cross(nc, na), ab = ember::Cross(na, nb);
    const float det = ember::Dot(na, bc);
    // Cramer's rule: planes x = 2, y = 3 and z = 4 have fourth values -2, -3 and -4, det is 1 and
    // the result is (2, 3, 4). Parallel planes make det zero and the result not finite, which
    // Under looks for.
    return (bc * -a[3] + ca * -b[3] + ab * -c[3]) / det;
}

} // namespace

void ViewGrid::Reset(Vec3 lo, Vec3 hi, float cell, std::size_t slots) {
    const float width = std::max(hi.x - lo.x, 0.0f), depth = std::max(hi.z - lo.z, 0.0f);
    // One less than the limit, because the counts below add a cell for the far edge: width 1020
    // with cell 2 gives 1020 / 255 = 4, then 255 + 1 = 256 columns.
    size_ = std::max({cell, width / (kMostCells - 1), depth / (kMostCells - 1)});
    x0_ = lo.x;
    z0_ = lo.z;
    nx_ = std::min(kMostCells, static_cast<int>(width / size_) + 1);
    nz_ = std::min(kMostCells, static_cast<int>(depth / size_) + 1);
    cells_.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_), Cell{});
    members_.assign(slots, Member{});
    widest_ = 0;
}

uint32_t ViewGrid::CellAt(Vec3 p) const {
    // Clamped in floating point first, so a far or odd position never overflows.
    const float fx = std::clamp(std::floor((p.x - x0_) / size_), 0.0f, static_cast<float>(nx_ - 1));
    const float fz = std::clamp(std::floor((p.z - z0_) / size_), 0.0f, static_cast<float>(nz_ - 1));
    return static_cast<uint32_t>(static_cast<int>(fz) * nx_ + static_cast<int>(fx));
}

void ViewGrid::Put(uint32_t slot, Vec3 centre, float radius) {
    if (slot >= members_.size()) members_.resize(slot + 1);
    const uint32_t cell = CellAt(centre);
    Member& m = members_[slot];
    if (m.cell != cell) {
        if (m.cell != kNone) Unlink(slot);
        Link(slot, cell);
    } else {
        cells_[cell].loose = true; // it may have moved inwards
    }
    m.centre = centre;
    m.radius = radius;
    // Not lowered when a large member leaves; a value too big only makes Under visit more cells.
    widest_ = std::max(widest_, radius);
    Cell& c = cells_[cell];
    const Vec3 lo = centre - Vec3{radius, radius, radius}, hi = centre + Vec3{radius, radius, radius};
    // Alone in the cell, so the box is exactly this sphere; this also drops the outdated box that
    // Unlink leaves behind in an emptied cell.
    if (c.count == 1) {
        c.lo = lo;
        c.hi = hi;
        c.loose = false;
    } else {
        c.lo = {std::min(c.lo.x, lo.x), std::min(c.lo.y, lo.y), std::min(c.lo.z, lo.z)};
        c.hi = {std::max(c.hi.x, hi.x), std::max(c.hi.y, hi.y), std::max(c.hi.z, hi.z)};
    }
}

void ViewGrid::Take(uint32_t slot) {
    // Unlink indexes cells_ by the member's cell, so a slot that is not in must stop here.
    if (Has(slot)) Unlink(slot);
}

void ViewGrid::Link(uint32_t slot, uint32_t cell) {
    Member& m = members_[slot];
    Cell& c = cells_[cell];
    m.cell = cell;
    m.prev = kNone;
    m.next = c.first;
    if (c.first != kNone) members_[c.first].prev = slot;
    c.first = slot;
    ++c.count;
}

void ViewGrid::Unlink(uint32_t slot) {
    Member& m = members_[slot];
    Cell& c = cells_[m.cell];
    if (m.prev != kNone) members_[m.prev].next = m.next;
    else c.first = m.next;
    if (m.next != kNone) members_[m.next].prev = m.prev;
    --c.count;
    // An empty cell needs no tightening: Visit skips it and Put starts its box afresh.
    c.loose = c.count > 0;
    m.cell = kNone;
    m.prev = m.next = kNone;
}

void ViewGrid::Tighten(Cell& cell) {
    bool first = true;
    for (uint32_t i = cell.first; i != kNone; i = members_[i].next) {
        const Member& m = members_[i];
        const Vec3 lo = m.centre - Vec3{m.radius, m.radius, m.radius}, hi = m.centre + Vec3{m.radius, m.radius, m.radius};
        cell.lo = first ? lo : Vec3{std::min(cell.lo.x, lo.x), std::min(cell.lo.y, lo.y), std::min(cell.lo.z, lo.z)};
        cell.hi = first ? hi : Vec3{std::max(cell.hi.x, hi.x), std::max(cell.hi.y, hi.y), std::max(cell.hi.z, hi.z)};
        first = false;
    }
    cell.loose = false;
}

bool ViewGrid::Under(const ViewPlanes6& planes, int range[4]) const {
    // The volume's eight corners, where a side, a top or bottom, and the near or far
    // plane meet; the cells under their box, widened by the widest member.
    float lx = INFINITY, hx = -INFINITY, lz = INFINITY, hz = -INFINITY;
    for (int side = 0; side < 2; ++side)
        for (int height = 2; height < 4; ++height)
            for (int end = 4; end < 6; ++end) {
                const Vec3 p = Meet(planes[static_cast<std::size_t>(side)], planes[static_cast<std::size_t>(height)],
                                    planes[static_cast<std::size_t>(end)]);
                // Planes that do not meet in a point give no bounded area, so Visit covers the
                // whole grid.
                if (!std::isfinite(p.x) || !std::isfinite(p.z)) return false;
                lx = std::min(lx, p.x), hx = std::max(hx, p.x), lz = std::min(lz, p.z), hz = std::max(hz, p.z);
            }
    // A sphere reaching into view may have its centre up to widest_ outside it; the last term
    // grows with distance from the origin. With widest_ 3 and a largest corner coordinate of 200
    // the pad is 3 + 0.5 + 2 = 5.5.
    const float pad = widest_ + kSlack + 0.01f * std::max({std::fabs(lx), std::fabs(hx), std::fabs(lz), std::fabs(hz)});
    auto column = [&](float v, float origin, int n) {
        return static_cast<int>(std::clamp(std::floor((v - origin) / size_), 0.0f, static_cast<float>(n - 1)));
    };
    range[0] = column(lx - pad, x0_, nx_);
    range[1] = column(hx + pad, x0_, nx_);
    range[2] = column(lz - pad, z0_, nz_);
    range[3] = column(hz + pad, z0_, nz_);
    return true;
}

bool ViewGrid::Outside(const ViewPlanes6& planes, Vec3 lo, Vec3 hi) {
    for (const auto& p : planes) {
        // The box's corner furthest along the plane's normal.
        const Vec3 far{p[0] >= 0 ? hi.x : lo.x, p[1] >= 0 ? hi.y : lo.y, p[2] >= 0 ? hi.z : lo.z};
        // If even this corner is behind one plane, the whole box is. Some boxes outside near an
        // edge still pass, costing only extra tests.
        if (SignedDistance(p, far) < -kSlack) return true;
    }
    return false;
}

bool ViewGrid::Outside(const ViewPlanes6& planes, Vec3 centre, float radius) {
    for (const auto& p : planes)
        if (SignedDistance(p, centre) < -(radius + kSlack)) return true;
    return false;
}

} // namespace emberlane::render
