#include "engine/physics/Physics.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/physics/Shapes.hpp"
#include "engine/scene/GameObject.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace ember {

using physics::Aabb;
using physics::ShapeKind;
using physics::WorldShape;

namespace {

enum class State : uint8_t { Pending, Static, Large, Moving };

struct Entry {
    uint32_t id = 0;
    Collider* collider = nullptr; // null once unregistered; the slot is compacted later
    ShapeKind kind = ShapeKind::Sphere;
    bool usable = false;          // of a known shape kind
    State state = State::Pending;
    WorldShape shape;             // static: as indexed; moving: this step's
};

struct Pair {
    uint32_t a = 0, b = 0; // a < b
    auto operator<=>(const Pair&) const = default;
};

struct CellEntry {
    uint64_t cell = 0;
    uint32_t id = 0;
    auto operator<=>(const CellEntry&) const = default;
};

struct CellRange {
    int32_t lo[3];
    int32_t hi[3];
    uint64_t Count() const {
        uint64_t n = 1;
        for (int i = 0; i < 3; ++i) n *= static_cast<uint64_t>(static_cast<int64_t>(hi[i]) - lo[i] + 1);
        return n;
    }
};

// 21 bits per axis: +-1M cells, far beyond any track at metre-sized cells.
constexpr int32_t kCellBias = 1 << 20;
// A static collider covering more cells than this (a ground plane, a finish volume
// across every lane) is tested against each moving collider directly instead of
// flooding the grid.
constexpr uint64_t kMaxStaticCells = 64;
// A moving collider whose bounds cover more cells than this scans the static list.
constexpr uint64_t kMaxQueryCells = 512;

uint64_t PackCell(int32_t x, int32_t y, int32_t z) {
    auto u = [](int32_t v) { return static_cast<uint64_t>(static_cast<uint32_t>(v + kCellBias)); };
    return (u(x) << 42) | (u(y) << 21) | u(z);
}

} // namespace

struct Physics::Impl {
    std::vector<Entry> entries;   // ascending id; ids only grow, so appending keeps the order
    std::size_t live = 0;
    std::size_t dead = 0;
    uint32_t nextId = 1;
    float cellSize = 4.0f;
    bool reindexAll = false;

    std::vector<uint32_t> pending; // registration order
    std::vector<uint32_t> moving;  // ascending id
    std::vector<uint32_t> large;   // ascending id
    std::vector<CellEntry> grid;   // ascending (cell, id); may hold ids of dead entries

    std::vector<Pair> pairs;       // current contacts, ascending
    std::vector<Pair> next;
    std::vector<Pair> entered;
    std::vector<Pair> exited;
    std::vector<uint32_t> candidates;

    Entry* Find(uint32_t id) {
        auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                   [](const Entry& e, uint32_t v) { return e.id < v; });
        if (it == entries.end() || it->id != id || !it->collider) return nullptr;
        return &*it;
    }

    int32_t CellCoord(float v) const {
        const float f = std::floor(v / cellSize);
        const float lo = static_cast<float>(-kCellBias), hi = static_cast<float>(kCellBias - 1);
        if (!(f >= lo)) return -kCellBias; // also catches NaN
        if (!(f <= hi)) return kCellBias - 1;
        return static_cast<int32_t>(f);
    }

    CellRange CellsOf(const Aabb& b) const {
        return {{CellCoord(b.min.x), CellCoord(b.min.y), CellCoord(b.min.z)},
                {CellCoord(b.max.x), CellCoord(b.max.y), CellCoord(b.max.z)}};
    }

    template <class Fn>
    static void ForEachCell(const CellRange& r, Fn&& fn) {
        for (int32_t x = r.lo[0]; x <= r.hi[0]; ++x)
            for (int32_t y = r.lo[1]; y <= r.hi[1]; ++y)
                for (int32_t z = r.lo[2]; z <= r.hi[2]; ++z) fn(PackCell(x, y, z));
    }

    static void InsertSorted(std::vector<uint32_t>& v, uint32_t id) {
        v.insert(std::lower_bound(v.begin(), v.end(), id), id);
    }
    static void EraseSorted(std::vector<uint32_t>& v, uint32_t id) {
        auto it = std::lower_bound(v.begin(), v.end(), id);
        if (it != v.end() && *it == id) v.erase(it);
    }

    void RemoveFromGrid(const Entry& e) {
        ForEachCell(CellsOf(e.shape.bounds), [&](uint64_t cell) {
            auto it = std::lower_bound(grid.begin(), grid.end(), CellEntry{cell, e.id});
            if (it != grid.end() && it->cell == cell && it->id == e.id) grid.erase(it);
        });
    }

    // Takes an entry out of its broad-phase list so it can be classified again.
    void Unindex(Entry& e) {
        switch (e.state) {
        case State::Static: RemoveFromGrid(e); break;
        case State::Large: EraseSorted(large, e.id); break;
        case State::Moving: EraseSorted(moving, e.id); break;
        case State::Pending: return;
        }
        e.state = State::Pending;
        pending.push_back(e.id);
    }

    void Compact() {
        // Unregistering only marks entries, so tearing down a long track is linear
        // rather than quadratic; the grid and the table are swept here, in place.
        std::erase_if(grid, [this](const CellEntry& c) { return Find(c.id) == nullptr; });
        std::erase_if(entries, [](const Entry& e) { return e.collider == nullptr; });
        dead = 0;
    }

    void TakeInPending() {
        if (reindexAll) {
            reindexAll = false;
            grid.clear();
            large.clear();
            for (Entry& e : entries)
                if (e.collider && (e.state == State::Static || e.state == State::Large)) {
                    e.state = State::Pending;
                    pending.push_back(e.id);
                }
        }
        if (pending.empty()) return;
        const std::size_t gridBefore = grid.size();
        for (uint32_t id : pending) {
            Entry* e = Find(id);
            if (!e || e->state != State::Pending) continue;
            if (!e->usable) {
                // An unknown shape kind never pairs; parking it as an unindexed static
                // keeps it out of every test.
                e->state = State::Static;
                continue;
            }
            e->shape = physics::ComputeShape(*e->collider, e->kind);
            if (e->collider->moving) {
                e->state = State::Moving;
                InsertSorted(moving, id);
                continue;
            }
            const CellRange r = CellsOf(e->shape.bounds);
            if (r.Count() > kMaxStaticCells) {
                e->state = State::Large;
                InsertSorted(large, id);
                continue;
            }
            e->state = State::Static;
            ForEachCell(r, [&](uint64_t cell) { grid.push_back({cell, id}); });
        }
        pending.clear();
        if (grid.size() != gridBefore) {
            const auto mid = grid.begin() + static_cast<std::ptrdiff_t>(gridBefore);
            std::sort(mid, grid.end());
            std::inplace_merge(grid.begin(), mid, grid.end());
        }
    }

    bool MayPair(const Entry& a, const Entry& b) const {
        if (!a.collider->isTrigger && !b.collider->isTrigger) return false;
        return &a.collider->Object() != &b.collider->Object();
    }

    void TestPair(const Entry& a, const Entry& b) {
        if (!MayPair(a, b) || !physics::Overlaps(a.shape, b.shape)) return;
        next.push_back(a.id < b.id ? Pair{a.id, b.id} : Pair{b.id, a.id});
    }

    void GatherStaticCandidates(const Entry& m) {
        candidates.clear();
        const CellRange r = CellsOf(m.shape.bounds);
        if (r.Count() > kMaxQueryCells) {
            for (const Entry& e : entries)
                if (e.collider && e.state == State::Static) candidates.push_back(e.id);
        } else {
            ForEachCell(r, [&](uint64_t cell) {
                auto it = std::lower_bound(grid.begin(), grid.end(), CellEntry{cell, 0});
                for (; it != grid.end() && it->cell == cell; ++it) candidates.push_back(it->id);
            });
            // A static collider spanning several of the cells shows up once per cell.
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        }
        candidates.insert(candidates.end(), large.begin(), large.end());
    }

    void FindPairs() {
        next.clear();
        for (uint32_t id : moving) {
            Entry* m = Find(id);
            m->shape = physics::ComputeShape(*m->collider, m->kind);
        }
        for (std::size_t i = 0; i < moving.size(); ++i) {
            const Entry& m = *Find(moving[i]);
            if (!m.usable) continue;
            GatherStaticCandidates(m);
            for (uint32_t sid : candidates) {
                const Entry* s = Find(sid);
                if (s && s->usable && (s->state == State::Static || s->state == State::Large)) TestPair(m, *s);
            }
            for (std::size_t j = i + 1; j < moving.size(); ++j) {
                const Entry& o = *Find(moving[j]);
                if (o.usable) TestPair(m, o);
            }
        }
        std::sort(next.begin(), next.end());
    }

    // Each side hears the other only while both are still registered: a handler may
    // deactivate or destroy either collider mid-report.
    template <class Pick>
    void Report(const std::vector<Pair>& list, Pick signalOf) {
        for (const Pair& p : list) {
            Entry* a = Find(p.a);
            Entry* b = Find(p.b);
            if (!a || !b) continue;
            Collider& ca = *a->collider;
            Collider& cb = *b->collider;
            signalOf(ca.Object()).Emit(cb);
            // Handlers may have registered colliders (the table may have grown), so
            // look both up again.
            if (!Find(p.a) || !Find(p.b)) continue;
            signalOf(cb.Object()).Emit(ca);
        }
    }
};

Physics::Physics() : impl_(std::make_unique<Impl>()) {}

Physics::~Physics() {
    for (Entry& e : impl_->entries)
        if (e.collider) {
            e.collider->id_ = 0;
            e.collider->physics_ = nullptr;
        }
}

void Physics::Register(Collider& c) {
    if (c.physics_) return;
    Impl& m = *impl_;
    Entry e;
    e.id = m.nextId++;
    e.collider = &c;
    e.usable = physics::KindOf(c, e.kind);
    m.entries.push_back(e);
    m.pending.push_back(e.id);
    ++m.live;
    c.id_ = e.id;
    c.physics_ = this;
}

void Physics::Unregister(Collider& c) {
    if (c.physics_ != this) return;
    Impl& m = *impl_;
    const uint32_t id = c.id_;
    c.id_ = 0;
    c.physics_ = nullptr;
    Entry* e = m.Find(id);
    if (!e) return;
    if (e->state == State::Moving) Impl::EraseSorted(m.moving, id);
    if (e->state == State::Large) Impl::EraseSorted(m.large, id);
    // Grid cells keep the id until the next compaction; lookups skip it meanwhile.
    e->collider = nullptr;
    --m.live;
    ++m.dead;
    std::erase_if(m.pairs, [id](const Pair& p) { return p.a == id || p.b == id; });
}

void Physics::Refresh(Collider& c) {
    if (c.physics_ != this) return;
    if (Entry* e = impl_->Find(c.id_)) impl_->Unindex(*e);
}

void Physics::Step() {
    Impl& m = *impl_;
    // Sweeping once a fifth of the table is dead keeps the cost per removal constant
    // while a track is torn down and another one built over the same cells.
    if (m.dead > 64 && m.dead * 4 > m.live) m.Compact();
    m.TakeInPending();
    m.FindPairs();

    m.entered.clear();
    m.exited.clear();
    std::set_difference(m.pairs.begin(), m.pairs.end(), m.next.begin(), m.next.end(),
                        std::back_inserter(m.exited));
    std::set_difference(m.next.begin(), m.next.end(), m.pairs.begin(), m.pairs.end(),
                        std::back_inserter(m.entered));
    // The new set is final before anyone hears of it, so a handler that unregisters
    // a collider removes its pairs from the right list.
    m.pairs.swap(m.next);

    m.Report(m.exited, [](GameObject& o) -> Signal<Collider&>& { return o.TriggerExitSignal(); });
    m.Report(m.entered, [](GameObject& o) -> Signal<Collider&>& { return o.TriggerEnterSignal(); });
}

std::size_t Physics::ColliderCount() const { return impl_->live; }
std::size_t Physics::PairCount() const { return impl_->pairs.size(); }

void Physics::SetCellSize(float size) {
    if (!(size > 0) || size == impl_->cellSize) return;
    impl_->cellSize = size;
    impl_->reindexAll = true;
}

float Physics::CellSize() const { return impl_->cellSize; }

} // namespace ember
