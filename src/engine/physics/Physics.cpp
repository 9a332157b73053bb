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
    uint32_t id = 0;              // 0: a free slot
    Collider* collider = nullptr;
    ShapeKind kind = ShapeKind::Sphere;
    bool usable = false;          // of a known shape kind
    State state = State::Pending;
    uint32_t stamp = 0;           // the last query that met it, so it is tested once
    uint32_t nextFree = 0;        // free list, slot + 1
    WorldShape shape;             // static: as indexed; moving: this step's
};

// A contact, ordered by the two ids; the slots say where the colliders are kept.
struct Pair {
    uint32_t a = 0, b = 0;   // ids, a < b
    uint32_t sa = 0, sb = 0; // their slots
    auto operator<=>(const Pair&) const = default;
};

struct CellEntry {
    uint64_t cell = 0;
    uint32_t id = 0;
    uint32_t slot = 0;
    auto operator<=>(const CellEntry&) const = default;
};

// The run of grid entries of one cell.
struct Bucket {
    uint64_t cell = 0;
    uint32_t begin = 0;
    uint32_t count = 0; // 0: empty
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
// Contact lists start with room for this many pairs, and for this many per mover.
constexpr std::size_t kMinPairRoom = 64;
constexpr std::size_t kPairRoomPerMover = 32;

uint64_t PackCell(int32_t x, int32_t y, int32_t z) {
    auto u = [](int32_t v) { return static_cast<uint64_t>(static_cast<uint32_t>(v + kCellBias)); };
    return (u(x) << 42) | (u(y) << 21) | u(z);
}

uint64_t HashCell(uint64_t cell) {
    cell ^= cell >> 33;
    cell *= 0xff51afd7ed558ccdULL;
    cell ^= cell >> 33;
    return cell;
}

} // namespace

struct Physics::Impl {
    std::vector<Entry> slots;
    uint32_t freeHead = 0;        // slot + 1 of the first free slot, 0: none
    std::size_t live = 0;
    std::size_t dead = 0;         // unregistered statics whose grid entries are still there
    uint32_t nextId = 1;
    uint32_t stamp = 0;
    float cellSize = 4.0f;
    bool reindexAll = false;

    struct PendingEntry {
        uint32_t id, slot;
    };
    std::vector<PendingEntry> pending; // registration order
    std::vector<uint32_t> moving;      // slots, ascending id
    std::vector<uint32_t> large;       // slots, ascending id
    std::vector<CellEntry> grid;       // ascending (cell, id); may hold entries of unregistered colliders
    std::vector<Bucket> buckets;       // open addressing over the grid's cells
    std::size_t bucketMask = 0;

    std::vector<Pair> pairs; // current contacts, ascending
    std::vector<Pair> next;
    std::vector<Pair> entered;
    std::vector<Pair> exited;

    Entry* Live(uint32_t id, uint32_t slot) {
        if (slot >= slots.size()) return nullptr;
        Entry& e = slots[slot];
        return e.id == id && e.collider ? &e : nullptr;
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

    // Sorted by id: the order contacts are found in does not matter (they are sorted),
    // but a sorted list keeps the step's work the same from run to run.
    void InsertById(std::vector<uint32_t>& v, uint32_t slot) {
        const uint32_t id = slots[slot].id;
        v.insert(std::lower_bound(v.begin(), v.end(), id, [this](uint32_t s, uint32_t k) { return slots[s].id < k; }),
                 slot);
    }
    static void EraseSlot(std::vector<uint32_t>& v, uint32_t slot) { std::erase(v, slot); }

    void RebuildBuckets() {
        std::size_t cells = 0;
        for (std::size_t i = 0; i < grid.size(); ++i) cells += (i == 0 || grid[i].cell != grid[i - 1].cell) ? 1 : 0;
        std::size_t size = 16;
        while (size < cells * 2) size *= 2;
        buckets.assign(size, Bucket{});
        bucketMask = size - 1;
        for (std::size_t i = 0; i < grid.size();) {
            std::size_t j = i;
            while (j < grid.size() && grid[j].cell == grid[i].cell) ++j;
            std::size_t h = static_cast<std::size_t>(HashCell(grid[i].cell)) & bucketMask;
            while (buckets[h].count != 0) h = (h + 1) & bucketMask;
            buckets[h] = Bucket{grid[i].cell, static_cast<uint32_t>(i), static_cast<uint32_t>(j - i)};
            i = j;
        }
    }

    const Bucket* FindBucket(uint64_t cell) const {
        if (grid.empty()) return nullptr;
        for (std::size_t h = static_cast<std::size_t>(HashCell(cell)) & bucketMask;; h = (h + 1) & bucketMask) {
            const Bucket& b = buckets[h];
            if (b.count == 0) return nullptr;
            if (b.cell == cell) return &b;
        }
    }

    void RemoveFromGrid(const Entry& e, uint32_t slot) {
        ForEachCell(CellsOf(e.shape.bounds), [&](uint64_t cell) {
            auto it = std::lower_bound(grid.begin(), grid.end(), CellEntry{cell, e.id, slot});
            if (it != grid.end() && it->cell == cell && it->id == e.id) grid.erase(it);
        });
        RebuildBuckets();
    }

    // Takes an entry out of its broad-phase list so it can be classified again.
    void Unindex(Entry& e, uint32_t slot) {
        switch (e.state) {
        case State::Static: RemoveFromGrid(e, slot); break;
        case State::Large: EraseSlot(large, slot); break;
        case State::Moving: EraseSlot(moving, slot); break;
        case State::Pending: return;
        }
        e.state = State::Pending;
        pending.push_back({e.id, slot});
    }

    void Compact() {
        // Unregistering leaves grid entries behind, so tearing down a long track is
        // linear rather than quadratic; the grid is swept here, in place.
        std::erase_if(grid, [this](const CellEntry& c) { return Live(c.id, c.slot) == nullptr; });
        RebuildBuckets();
        dead = 0;
    }

    void TakeInPending() {
        if (reindexAll) {
            reindexAll = false;
            grid.clear();
            large.clear();
            // By id, as the colliders registered.
            std::vector<PendingEntry> all;
            for (uint32_t s = 0; s < slots.size(); ++s) {
                const Entry& e = slots[s];
                if (e.collider && (e.state == State::Static || e.state == State::Large)) all.push_back({e.id, s});
            }
            std::sort(all.begin(), all.end(), [](const PendingEntry& x, const PendingEntry& y) { return x.id < y.id; });
            for (const PendingEntry& p : all) slots[p.slot].state = State::Pending;
            pending.insert(pending.begin(), all.begin(), all.end());
            RebuildBuckets();
        }
        if (pending.empty()) return;
        const std::size_t gridBefore = grid.size();
        for (const PendingEntry& p : pending) {
            Entry* e = Live(p.id, p.slot);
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
                InsertById(moving, p.slot);
                continue;
            }
            const CellRange r = CellsOf(e->shape.bounds);
            if (r.Count() > kMaxStaticCells) {
                e->state = State::Large;
                InsertById(large, p.slot);
                continue;
            }
            e->state = State::Static;
            ForEachCell(r, [&](uint64_t cell) { grid.push_back({cell, p.id, p.slot}); });
        }
        pending.clear();
        ReservePairs();
        if (grid.size() != gridBefore) {
            const auto mid = grid.begin() + static_cast<std::ptrdiff_t>(gridBefore);
            std::sort(mid, grid.end());
            std::inplace_merge(grid.begin(), mid, grid.end());
            RebuildBuckets();
        }
    }

    // Room for as many contacts as the movers may have, reserved when movers come in
    // (a scene's first step), so a running step never grows its contact lists.
    void ReservePairs() {
        const std::size_t want = std::max(kMinPairRoom, moving.size() * kPairRoomPerMover);
        if (pairs.capacity() >= want && next.capacity() >= want) return;
        for (std::vector<Pair>* list : {&pairs, &next, &entered, &exited}) list->reserve(want);
    }

    static bool MayPair(const Entry& a, const Entry& b) {
        if (!a.collider->isTrigger && !b.collider->isTrigger) return false;
        return &a.collider->Object() != &b.collider->Object();
    }

    void TestPair(const Entry& a, uint32_t sa, const Entry& b, uint32_t sb) {
        if (!MayPair(a, b) || !physics::Overlaps(a.shape, b.shape)) return;
        next.push_back(a.id < b.id ? Pair{a.id, b.id, sa, sb} : Pair{b.id, a.id, sb, sa});
    }

    void FindPairs() {
        next.clear();
        for (uint32_t s : moving) {
            Entry& m = slots[s];
            m.shape = physics::ComputeShape(*m.collider, m.kind);
        }
        for (std::size_t i = 0; i < moving.size(); ++i) {
            const uint32_t ms = moving[i];
            const Entry& m = slots[ms];
            if (!m.usable) continue;
            const CellRange r = CellsOf(m.shape.bounds);
            if (r.Count() > kMaxQueryCells) {
                for (uint32_t s = 0; s < slots.size(); ++s) {
                    const Entry& e = slots[s];
                    if (e.collider && e.usable && e.state == State::Static) TestPair(m, ms, e, s);
                }
            } else {
                if (++stamp == 0) { // after four billion queries: start the marks afresh
                    for (Entry& e : slots) e.stamp = 0;
                    stamp = 1;
                }
                const uint32_t query = stamp;
                ForEachCell(r, [&](uint64_t cell) {
                    const Bucket* b = FindBucket(cell);
                    if (!b) return;
                    for (uint32_t k = b->begin, end = b->begin + b->count; k < end; ++k) {
                        const CellEntry& ce = grid[k];
                        Entry& e = slots[ce.slot];
                        // A static collider spanning several of the cells shows up once per cell.
                        if (e.id != ce.id || !e.collider || e.stamp == query) continue;
                        e.stamp = query;
                        if (e.usable && e.state == State::Static) TestPair(m, ms, e, ce.slot);
                    }
                });
            }
            for (uint32_t s : large) {
                const Entry& e = slots[s];
                if (e.usable) TestPair(m, ms, e, s);
            }
            for (std::size_t j = i + 1; j < moving.size(); ++j) {
                const Entry& o = slots[moving[j]];
                if (o.usable) TestPair(m, ms, o, moving[j]);
            }
        }
        std::sort(next.begin(), next.end());
    }

    // Each side hears the other only while both are still registered: a handler may
    // deactivate or destroy either collider mid-report.
    template <class Pick>
    void Report(const std::vector<Pair>& list, Pick signalOf) {
        for (const Pair& p : list) {
            Entry* a = Live(p.a, p.sa);
            Entry* b = Live(p.b, p.sb);
            if (!a || !b) continue;
            Collider& ca = *a->collider;
            Collider& cb = *b->collider;
            signalOf(ca.Object()).Emit(cb);
            // Handlers may have registered colliders (the table may have grown), so
            // look both up again.
            if (!Live(p.a, p.sa) || !Live(p.b, p.sb)) continue;
            signalOf(cb.Object()).Emit(ca);
        }
    }
};

Physics::Physics() : impl_(std::make_unique<Impl>()) {}

Physics::~Physics() {
    for (Entry& e : impl_->slots)
        if (e.collider) {
            e.collider->id_ = 0;
            e.collider->physics_ = nullptr;
        }
}

void Physics::Register(Collider& c) {
    if (c.physics_) return;
    Impl& m = *impl_;
    uint32_t slot;
    if (m.freeHead != 0) {
        slot = m.freeHead - 1;
        m.freeHead = m.slots[slot].nextFree;
    } else {
        slot = static_cast<uint32_t>(m.slots.size());
        m.slots.emplace_back();
    }
    Entry& e = m.slots[slot];
    e = Entry{};
    e.id = m.nextId++;
    e.collider = &c;
    e.usable = physics::KindOf(c, e.kind);
    m.pending.push_back({e.id, slot});
    ++m.live;
    c.id_ = e.id;
    c.slot_ = slot;
    c.physics_ = this;
}

void Physics::Unregister(Collider& c) {
    if (c.physics_ != this) return;
    Impl& m = *impl_;
    const uint32_t id = c.id_;
    const uint32_t slot = c.slot_;
    c.id_ = 0;
    c.physics_ = nullptr;
    Entry* e = m.Live(id, slot);
    if (!e) return;
    if (e->state == State::Moving) Impl::EraseSlot(m.moving, slot);
    if (e->state == State::Large) Impl::EraseSlot(m.large, slot);
    // Grid cells keep the entry until the next sweep; lookups check the id meanwhile,
    // so the slot can be taken again at once.
    if (e->state == State::Static) ++m.dead;
    e->collider = nullptr;
    e->id = 0;
    e->nextFree = m.freeHead;
    m.freeHead = slot + 1;
    --m.live;
    std::erase_if(m.pairs, [id](const Pair& p) { return p.a == id || p.b == id; });
}

void Physics::Refresh(Collider& c) {
    if (c.physics_ != this) return;
    if (Entry* e = impl_->Live(c.id_, c.slot_)) impl_->Unindex(*e, c.slot_);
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
