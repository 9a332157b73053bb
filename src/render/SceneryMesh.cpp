#include "render/SceneryMesh.hpp"

#include "engine/math/DetMath.hpp"
#include "engine/math/Hash.hpp"
#include "engine/math/MathUtil.hpp"
#include "engine/math/Vec3.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace emberlane::render {

using ember::Vec3;

namespace {

using Ring = std::vector<Vec3>;

// Numbers drawn from a seed one after another: the hash of a counter, so the same
// seed gives the same shapes in every build.
class Draws {
public:
    explicit Draws(uint32_t seed) : seed_(seed) {}
    float Unit() { return ember::HashUnit(ember::Hash32(seed_, counter_++, 0x5ce9e7u)); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

private:
    uint32_t seed_;
    uint32_t counter_ = 0;
};

// One flat triangle, turned so that its front faces away from `inside`.
void AddTri(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 inside, int part) {
    Vec3 n = ember::Cross(b - a, c - a);
    const float length = n.Length();
    if (length < 1e-9f) return;
    n = n / length;
    if (ember::Dot(n, (a + b + c) / 3.0f - inside) < 0) {
        std::swap(b, c);
        n = -n;
    }
    const auto first = static_cast<uint16_t>(m.vertices.size());
    for (const Vec3& p : {a, b, c}) m.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, 0, 0, static_cast<float>(part)});
    m.indices.insert(m.indices.end(), {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)});
}

void AddQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside, int part) {
    AddTri(m, a, b, c, inside, part);
    AddTri(m, a, c, d, inside, part);
}

Vec3 Centroid(const Ring& r) {
    Vec3 sum{};
    for (const Vec3& p : r) sum += p;
    return sum / static_cast<float>(r.size());
}

// The side between two rings of the same count, each facet facing away from the axis.
void AddBand(MeshData& m, const Ring& lo, const Ring& hi, int part) {
    const Vec3 inside = (Centroid(lo) + Centroid(hi)) * 0.5f;
    for (std::size_t i = 0; i < lo.size(); ++i) {
        const std::size_t j = (i + 1) % lo.size();
        AddQuad(m, lo[i], lo[j], hi[j], hi[i], inside, part);
    }
}

// A fan from a point over a ring: a cap (the point in the ring's plane) or a tip.
void AddFan(MeshData& m, Vec3 apex, const Ring& ring, Vec3 inside, int part) {
    for (std::size_t i = 0; i < ring.size(); ++i) AddTri(m, apex, ring[i], ring[(i + 1) % ring.size()], inside, part);
}

// A ring of `sides` points about the vertical at height y, each a little off its even
// bearing and radius, so no two facets are alike.
Ring JaggedRing(Draws& d, int sides, float y, float radius, float roughness, float turn, Vec3 centre = {}) {
    Ring r;
    for (int i = 0; i < sides; ++i) {
        const float bearing = 2.0f * ember::kPi * (static_cast<float>(i) + turn + 0.35f * (d.Unit() - 0.5f)) /
                              static_cast<float>(sides);
        const float reach = radius * (1.0f + roughness * (2.0f * d.Unit() - 1.0f));
        r.push_back({centre.x + reach * ember::det::Cos(bearing), y, centre.z + reach * ember::det::Sin(bearing)});
    }
    return r;
}

// Stretches rings across the unit box in x and z (their heights are already in it).
void FitAcross(std::vector<Ring*> rings) {
    float loX = 1e9f, hiX = -1e9f, loZ = 1e9f, hiZ = -1e9f;
    for (const Ring* r : rings)
        for (const Vec3& p : *r) {
            loX = std::min(loX, p.x), hiX = std::max(hiX, p.x);
            loZ = std::min(loZ, p.z), hiZ = std::max(hiZ, p.z);
        }
    const float cx = 0.5f * (loX + hiX), cz = 0.5f * (loZ + hiZ);
    const float sx = 1.0f / std::max(hiX - loX, 1e-4f), sz = 1.0f / std::max(hiZ - loZ, 1e-4f);
    for (Ring* r : rings)
        for (Vec3& p : *r) p = {(p.x - cx) * sx, p.y, (p.z - cz) * sz};
}

Ring AtHeight(const Ring& r, float y) {
    Ring out = r;
    for (Vec3& p : out) p.y = y;
    return out;
}

void AddBox(MeshData& m, Vec3 lo, Vec3 hi, int part) {
    const Vec3 inside = (lo + hi) * 0.5f;
    const Ring bottom{{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}};
    const Ring top = AtHeight(bottom, hi.y);
    AddBand(m, bottom, top, part);
    AddQuad(m, bottom[0], bottom[1], bottom[2], bottom[3], inside, part);
    AddQuad(m, top[0], top[1], top[2], top[3], inside, part);
}

// A rock: seven-sided, broad in the middle, its top cut flat at the box's top so an
// obstacle's crust can lie on it. The crust (`topPart`) is a slab over that same top.
void AddRock(MeshData& m, Draws& d, int part, int topPart) {
    constexpr int kSides = 7;
    const float turn = d.Unit();
    Ring foot = JaggedRing(d, kSides, -0.5f, 0.85f, 0.12f, turn);
    Ring waist = JaggedRing(d, kSides, d.Range(-0.25f, -0.05f), 1.0f, 0.15f, turn);
    Ring shoulder = JaggedRing(d, kSides, d.Range(0.12f, 0.3f), 0.85f, 0.15f, turn);
    Ring top = JaggedRing(d, kSides, 0.5f, d.Range(0.5f, 0.62f), 0.12f, turn);
    FitAcross({&foot, &waist, &shoulder, &top});
    const Vec3 footCentre = Centroid(foot), topCentre = Centroid(top);
    AddFan(m, footCentre, foot, footCentre + Vec3{0, 1, 0}, part);
    AddBand(m, foot, waist, part);
    AddBand(m, waist, shoulder, part);
    AddBand(m, shoulder, top, part);
    AddFan(m, topCentre, top, topCentre - Vec3{0, 1, 0}, part);

    // The slab fills the box's height: the crust's own size makes it thin.
    const Ring under = AtHeight(top, -0.5f), over = AtHeight(top, 0.5f);
    const Vec3 mid{topCentre.x, 0, topCentre.z};
    AddFan(m, {mid.x, -0.5f, mid.z}, under, mid, topPart);
    AddBand(m, under, over, topPart);
    AddFan(m, {mid.x, 0.5f, mid.z}, over, mid, topPart);
}

// A crystal: a five- or six-sided prism that narrows a little and ends in a leaning point.
void AddCrystal(MeshData& m, Draws& d, int variant, int part) {
    const int sides = 5 + variant % 2;
    const float turn = d.Unit();
    const float shoulderY = 0.5f - d.Range(0.26f, 0.42f);
    Ring foot = JaggedRing(d, sides, -0.5f, 1.0f, 0.12f, turn);
    Ring shoulder = JaggedRing(d, sides, shoulderY, d.Range(0.78f, 0.95f), 0.1f, turn);
    Ring tip{{d.Range(-0.12f, 0.12f), 0.5f, d.Range(-0.12f, 0.12f)}};
    FitAcross({&foot, &shoulder, &tip});
    const Vec3 footCentre = Centroid(foot);
    AddFan(m, footCentre, foot, footCentre + Vec3{0, 1, 0}, part);
    AddBand(m, foot, shoulder, part);
    AddFan(m, tip[0], shoulder, Centroid(shoulder) - Vec3{0, 0.3f, 0}, part);
}

// A tree's crown: three seven-sided cones stacked, each smaller than the one below and
// a little further along the tree's lean.
void AddTree(MeshData& m, Draws& d, int variant) {
    constexpr int kSides = 7, kTiers = 3;
    const float bearing = 2.0f * ember::kPi * d.Unit();
    const float lean = d.Range(0.04f, 0.1f);
    const Vec3 along{ember::det::Cos(bearing), 0, ember::det::Sin(bearing)};
    std::vector<Ring> bases(kTiers), tips(kTiers);
    for (int k = 0; k < kTiers; ++k) {
        const float kf = static_cast<float>(k);
        const float baseY = -0.5f + 0.3f * kf;
        const float tipY = k == kTiers - 1 ? 0.5f : baseY + d.Range(0.5f, 0.6f);
        const Vec3 centre = along * (lean * kf);
        bases[static_cast<std::size_t>(k)] =
            JaggedRing(d, kSides, baseY, (1.0f - 0.24f * kf) * d.Range(0.92f, 1.05f), 0.12f, d.Unit(), centre);
        const Vec3 tip = centre + along * (0.5f * lean);
        tips[static_cast<std::size_t>(k)] = Ring{{tip.x, tipY, tip.z}};
    }
    std::vector<Ring*> all;
    for (int k = 0; k < kTiers; ++k) {
        all.push_back(&bases[static_cast<std::size_t>(k)]);
        all.push_back(&tips[static_cast<std::size_t>(k)]);
    }
    FitAcross(all);
    for (int k = 0; k < kTiers; ++k) {
        const Ring& base = bases[static_cast<std::size_t>(k)];
        const Vec3 apex = tips[static_cast<std::size_t>(k)][0];
        const Vec3 centre = Centroid(base);
        const Vec3 inside{centre.x, 0.5f * (centre.y + apex.y), centre.z};
        AddFan(m, apex, base, inside, variant);
        AddFan(m, centre, base, centre + Vec3{0, 1, 0}, variant);
    }
}

// A log or a rough column: seven-sided, tapering, with a slight bend at its middle.
void AddLog(MeshData& m, Draws& d, int variant) {
    constexpr int kSides = 7;
    const float turn = d.Unit();
    const Vec3 bend{d.Range(-0.06f, 0.06f), 0, d.Range(-0.06f, 0.06f)};
    Ring foot = JaggedRing(d, kSides, -0.5f, 1.0f, 0.07f, turn);
    Ring middle = JaggedRing(d, kSides, d.Range(-0.1f, 0.1f), d.Range(0.92f, 1.0f), 0.07f, turn, bend);
    Ring top = JaggedRing(d, kSides, 0.5f, d.Range(0.78f, 0.9f), 0.07f, turn);
    FitAcross({&foot, &middle, &top});
    const Vec3 footCentre = Centroid(foot), topCentre = Centroid(top);
    AddFan(m, footCentre, foot, footCentre + Vec3{0, 1, 0}, variant);
    AddBand(m, foot, middle, variant);
    AddBand(m, middle, top, variant);
    AddFan(m, topCentre, top, topCentre - Vec3{0, 1, 0}, variant);
}

// A lantern's head around its orb: a base plate, four corner bars, a top plate and a
// four-sided roof.
void AddLanternHead(MeshData& m, int part) {
    AddBox(m, {-0.42f, -0.5f, -0.42f}, {0.42f, -0.42f, 0.42f}, part);
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            const Vec3 c{sx * 0.38f, 0, sz * 0.38f};
            AddBox(m, {c.x - 0.045f, -0.42f, c.z - 0.045f}, {c.x + 0.045f, 0.14f, c.z + 0.045f}, part);
        }
    AddBox(m, {-0.46f, 0.14f, -0.46f}, {0.46f, 0.22f, 0.46f}, part);
    const Ring eaves{{-0.5f, 0.22f, -0.5f}, {0.5f, 0.22f, -0.5f}, {0.5f, 0.22f, 0.5f}, {-0.5f, 0.22f, 0.5f}};
    AddFan(m, {0, 0.5f, 0}, eaves, {0, 0.3f, 0}, part);
    AddQuad(m, eaves[0], eaves[1], eaves[2], eaves[3], {0, 0.3f, 0}, part);
}

} // namespace

MeshData MakeRocks(uint32_t seed) {
    MeshData m;
    Draws d(seed);
    for (int v = 0; v < kRockVariants; ++v) AddRock(m, d, v, kRockVariants + v);
    return m;
}

MeshData MakeSpires(uint32_t seed) {
    MeshData m;
    Draws d(seed);
    for (int v = 0; v < kTreeVariants; ++v) AddTree(m, d, v);
    for (int v = 0; v < kCrystalVariants; ++v) AddCrystal(m, d, v, kTreeVariants + v);
    return m;
}

MeshData MakeLogs(uint32_t seed) {
    MeshData m;
    Draws d(seed);
    for (int v = 0; v < kLogVariants; ++v) AddLog(m, d, v);
    AddLanternHead(m, kLanternHeadPart);
    return m;
}

int PartTriangles(const MeshData& mesh, int part) {
    int count = 0;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3)
        if (static_cast<int>(mesh.vertices[mesh.indices[i]].part) == part) ++count;
    return count;
}

} // namespace emberlane::render
