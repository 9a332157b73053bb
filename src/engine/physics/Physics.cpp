#include "engine/physics/Physics.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/physics/Shapes.hpp"
#include "engine/scene/GameObject.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace ember {

using physics::Aabb;
using physics::ShapeKind;
using physics::WorldShape;

namespace {

enum class State : uint8_t { Pending, Static, Large, Moving };

struct CellRange {
    int32_t lo[3];
    int32_t hi[3];
    uint64_t Count() const {
        uint64_t n = 1;
        for (int i = 0; i < 3; ++i) n *= static_cast<uint64_t>(static_cast<int64_t>(hi[i]) - lo[i] + 1);
        return n;
    }
    bool operator==(const CellRange&) const = default;
};

// A static collider a moving one may meet: one found in the grid cells its bounds
// cover, kept while those cells and the grid's statics stay the same.
struct Near {
    uint32_t slot = 0;
    uint32_t id = 0;
};

// What a moving collider's shape was worked out from, so a collider at rest (the
// lanes before the run starts, anything parked) is not worked out again each step.
struct ShapeKey {
    uint64_t pose = 0; // its transform's WorldVersion
    Vec3 center{};
    Vec3 size{};       // a box's size, or a sphere's radius in x
    bool valid = false;
};

bool Within(const Aabb& b, const Aabb& box) {
    return b.min.x >= box.min.x && b.min.y >= box.min.y && b.min.z >= box.min.z && b.max.x <= box.max.x &&
           b.max.y <= box.max.y && b.max.z <= box.max.z;
}

struct Entry {
    uint32_t id = 0;              // 0: a free slot
    Collider* collider = nullptr;
    const GameObject* object = nullptr; // the collider's, which it keeps for life
    ShapeKind kind = ShapeKind::Sphere;
    bool usable = false;          // of a known shape kind
    State state = State::Pending;
    uint32_t stamp = 0;           // the last query that met it, so it is tested once
    uint32_t nextFree = 0;        // free list, slot + 1
    WorldShape shape;             // static: as indexed; moving: this step's
    // Moving only:
    ShapeKey key;                 // what `shape` was worked out from
    bool nearValid = false;       // `near` holds the statics of the cells `nearBox` spans
    bool nearScan = false;        // the bounds cover too many cells: scan every static
    Aabb nearBox{};               // the bounds may move within this and keep `near`
    uint64_t nearGrid = 0;        // the grid version `near` was gathered at
    std::vector<Near> near;       // ascending grid order; room for every slot, so it never grows in a step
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
    uint64_t gridVersion = 0;     // rises whenever statics join the grid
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

    // floor(v / cellSize), clamped to the packable range. In range the quotient is
    // below 2^21, so truncating it and stepping down below zero is the floor; that is
    // a third of what std::floor costs without SSE4.1's rounding instruction.
    int32_t CellCoord(float v) const {
        const float q = v / cellSize;
        if (!(q >= static_cast<float>(-kCellBias))) return -kCellBias; // also catches NaN
        if (!(q < static_cast<float>(kCellBias))) return kCellBias - 1;
        const auto t = static_cast<int32_t>(q);
        return static_cast<float>(t) > q ? t - 1 : t;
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
            ++gridVersion;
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
                e->key.valid = false;
                e->nearValid = false;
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
            ++gridVersion;
        }
        // A mover meets at most every other collider once; room for as many as the
        // table has room for keeps its list from growing in a step.
        for (uint32_t s : moving)
            if (slots[s].near.capacity() < slots.capacity()) slots[s].near.reserve(slots.capacity());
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
        return a.object != b.object;
    }

    void TestPair(const Entry& a, uint32_t sa, const Entry& b, uint32_t sb) {
        if (!MayPair(a, b) || !physics::Overlaps(a.shape, b.shape)) return;
        next.push_back(a.id < b.id ? Pair{a.id, b.id, sa, sb} : Pair{b.id, a.id, sb, sa});
    }

    static bool SameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }
    static Vec3 SizeOf(const Collider& c, ShapeKind kind) {
        return kind == ShapeKind::Box ? static_cast<const BoxCollider&>(c).size
                                      : Vec3{static_cast<const SphereCollider&>(c).radius, 0, 0};
    }

    // Works a moving collider's shape out again, unless its pose and its own fields are
    // what it was last worked out from. Returns whether it was.
    static bool UpdateShape(Entry& m) {
        const Collider& c = *m.collider;
        const Transform& t = c.GetTransform();
        const uint64_t pose = t.WorldVersion();
        // A pose that turns with a spin changes without its version moving.
        if (pose == m.key.pose && m.key.valid && !t.TurnsWithTime() && SameBits(c.center, m.key.center) &&
            SameBits(SizeOf(c, m.kind), m.key.size))
            return false;
        physics::ComputeShape(c, m.kind, m.shape);
        m.key.pose = pose;
        m.key.center = c.center;
        m.key.size = SizeOf(c, m.kind);
        m.key.valid = !t.TurnsWithTime();
        return true;
    }

    // The least value whose cell is at least k, and the greatest whose cell is at most
    // k (found exactly, from the guess k * size, a few floats either side). Infinite at
    // the ends of the range; NaN, which no bounds are within, if the search strays.
    float CellStart(int32_t k) const {
        if (k <= -kCellBias) return -std::numeric_limits<float>::infinity();
        constexpr float kInf = std::numeric_limits<float>::infinity();
        float g = static_cast<float>(static_cast<double>(k) * static_cast<double>(cellSize));
        for (int i = 0; i < 64 && CellCoord(g) >= k; ++i) g = std::nextafter(g, -kInf);
        for (int i = 0; i < 64 && CellCoord(g) < k; ++i) g = std::nextafter(g, kInf);
        if (CellCoord(g) < k || CellCoord(std::nextafter(g, -kInf)) >= k) return std::numeric_limits<float>::quiet_NaN();
        return g;
    }
    float CellEnd(int32_t k) const {
        if (k >= kCellBias - 1) return std::numeric_limits<float>::infinity();
        return std::nextafter(CellStart(k + 1), -std::numeric_limits<float>::infinity());
    }

    // The static colliders in the grid cells r, each once. While the mover's bounds
    // stay within those cells they are all it can meet: a static it overlaps shares a
    // point with it, and that point's cell is one of r and one the static is indexed in.
    void GatherNear(Entry& m, const CellRange& r) {
        m.near.clear();
        m.nearBox = {{CellStart(r.lo[0]), CellStart(r.lo[1]), CellStart(r.lo[2])},
                     {CellEnd(r.hi[0]), CellEnd(r.hi[1]), CellEnd(r.hi[2])}};
        m.nearGrid = gridVersion;
        m.nearValid = true;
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
                if (e.usable && e.state == State::Static) m.near.push_back({ce.slot, ce.id});
            }
        });
    }

    // A mover's statics to test: gathered again only when its bounds leave the cells
    // they were gathered for, or statics joined the grid.
    void FindNear(Entry& m) {
        const bool moved = UpdateShape(m);
        if (m.nearValid && m.nearGrid == gridVersion && (!moved || Within(m.shape.bounds, m.nearBox))) return;
        const CellRange r = CellsOf(m.shape.bounds);
        m.nearScan = r.Count() > kMaxQueryCells;
        if (!m.nearScan) {
            GatherNear(m, r);
            return;
        }
        m.nearValid = false;
        m.near.clear();
    }

    void FindPairs() {
        next.clear();
        for (uint32_t s : moving) FindNear(slots[s]);
        // Nothing below changes the table or the lists; only `next` grows.
        const Entry* const table = slots.data();
        const uint32_t* const movers = moving.data();
        const std::size_t moverCount = moving.size();
        for (std::size_t i = 0; i < moverCount; ++i) {
            const uint32_t ms = movers[i];
            const Entry& m = table[ms];
            if (!m.usable) continue;
            if (m.nearScan) {
                for (uint32_t s = 0; s < slots.size(); ++s) {
                    const Entry& e = table[s];
                    if (e.collider && e.usable && e.state == State::Static) TestPair(m, ms, e, s);
                }
            } else {
                // Statics that left the grid since (unregistered, or taken out to be
                // indexed again) are passed over by their id and state.
                for (const Near& n : m.near) {
                    const Entry& e = table[n.slot];
                    if (e.id == n.id && e.state == State::Static) TestPair(m, ms, e, n.slot);
                }
            }
            for (uint32_t s : large) {
                const Entry& e = table[s];
                if (e.usable) TestPair(m, ms, e, s);
            }
            for (std::size_t j = i + 1; j < moverCount; ++j) {
                const Entry& o = table[movers[j]];
                if (o.usable) TestPair(m, ms, o, movers[j]);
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
    std::vector<Near> near = std::move(e.near); // a mover's room, kept for the slot's next one
    e = Entry{};
    near.clear();
    e.near = std::move(near);
    e.id = m.nextId++;
    e.collider = &c;
    e.object = &c.Object();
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
    if (m.reindexAll || !m.pending.empty()) m.TakeInPending();
    m.FindPairs();
    // Most steps begin and end no contact.
    if (m.next == m.pairs) return;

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
