#include "engine/splines/Spline.hpp"

#include "engine/Engine.hpp"
#include "engine/scene/ComponentRegistry.hpp"
#include "engine/scene/GameObject.hpp"

#include <algorithm>

namespace ember {

namespace {

constexpr float kTiny = 1e-6f;

// Horizontal right of a heading; a vertical heading has none, so the fallback is used.
Vec3 RightOf(Vec3 forward, Vec3 fallback) {
    const Vec3 r = Cross(Vec3::Up(), forward);
    return r.SqrLength() > kTiny * kTiny ? r.Normalized() : fallback;
}

// Normalised blend of two unit directions; at a full reversal the blend passes
// through zero, so it snaps to whichever side is nearer.
Vec3 Blend(Vec3 a, Vec3 b, float t) {
    const Vec3 m = Lerp(a, b, t);
    if (m.SqrLength() > kTiny * kTiny) return m.Normalized();
    return t < 0.5f ? a : b;
}

} // namespace

void Spline::Refresh() const {
    const bool hasEngine = Engine::HasCurrent();
    const uint64_t frame = hasEngine ? Engine::Current().Time().frame : 0;
    const std::size_t count = GetTransform().Children().size();
    if (built_ && hasEngine && frame == builtFrame_ && count == positions_.size()) return;
    Rebuild();
    builtFrame_ = frame;
    built_ = true;
}

void Spline::Rebuild() const {
    const auto& nodes = GetTransform().Children();
    positions_.clear();
    distances_.clear();
    forwards_.clear();
    rights_.clear();
    float total = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Vec3 p = nodes[i]->Position();
        if (i > 0) total += Distance(positions_.back(), p);
        positions_.push_back(p);
        distances_.push_back(total);
    }
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        const Vec3 d = positions_[i + 1] - positions_[i];
        const float len = d.Length();
        // A zero-length segment keeps the heading of the one before it (or the
        // node's own heading at the start).
        const Vec3 f = len > kTiny ? d / len : (i > 0 ? forwards_.back() : nodes[i]->Forward());
        forwards_.push_back(f);
        rights_.push_back(RightOf(f, i > 0 ? rights_.back() : nodes[i]->Right()));
    }
}

int Spline::NodeCount() const { return static_cast<int>(GetTransform().Children().size()); }

Transform* Spline::Node(int index) const {
    const auto& nodes = GetTransform().Children();
    if (index < 0 || static_cast<std::size_t>(index) >= nodes.size()) return nullptr;
    return nodes[static_cast<std::size_t>(index)];
}

float Spline::NodeDistance(int index) const {
    Refresh();
    if (index < 0 || static_cast<std::size_t>(index) >= distances_.size()) return 0;
    return distances_[static_cast<std::size_t>(index)];
}

float Spline::Length() const {
    Refresh();
    return distances_.empty() ? 0.0f : distances_.back();
}

SplinePoint Spline::Sample(float distance) const {
    Refresh();
    const std::size_t n = positions_.size();
    if (n < 2) {
        const Transform& t = n == 1 ? *GetTransform().Children()[0] : GetTransform();
        return {t.Position(), t.Forward(), RightOf(t.Forward(), t.Right())};
    }
    const float s = std::clamp(distance, 0.0f, distances_.back());
    // The segment that starts at the last node at or before s (zero-length segments
    // are skipped this way); the end of the line belongs to the last segment.
    std::size_t k = static_cast<std::size_t>(std::upper_bound(distances_.begin(), distances_.end(), s) -
                                             distances_.begin());
    k = std::clamp<std::size_t>(k, 1, n - 1) - 1;
    const float len = distances_[k + 1] - distances_[k];
    const float t = len > 0 ? (s - distances_[k]) / len : 0.0f;

    SplinePoint out;
    out.position = Lerp(positions_[k], positions_[k + 1], t);
    out.forward = forwards_[k];
    out.right = rights_[k];
    if (cornerRadius <= 0) return out;

    // Blend zone of inner node i: [d_i - b, d_i + b], b capped at half of both
    // neighbouring segments so zones never overlap.
    auto zone = [&](std::size_t i) {
        const float before = distances_[i] - distances_[i - 1];
        const float after = distances_[i + 1] - distances_[i];
        return std::min(cornerRadius, 0.5f * std::min(before, after));
    };
    auto blendAt = [&](std::size_t i) {
        const float b = zone(i);
        if (b <= 0) return false;
        const float u = (s - (distances_[i] - b)) / (2 * b);
        if (u < 0 || u > 1) return false;
        out.forward = Blend(forwards_[i - 1], forwards_[i], u);
        out.right = Blend(rights_[i - 1], rights_[i], u);
        return true;
    };
    if (k >= 1 && blendAt(k)) return out;          // just after the segment's start node
    if (k + 2 < n && blendAt(k + 1)) return out;   // just before its end node
    return out;
}

EMBER_REGISTER_COMPONENT(Spline);

} // namespace ember
