#include "engine/render/ParticleEffect.hpp"

#include "engine/Engine.hpp"
#include "engine/math/DetMath.hpp"
#include "engine/math/MathUtil.hpp"
#include "engine/scene/ComponentRegistry.hpp"

#include <algorithm>

namespace ember {

EMBER_REGISTER_COMPONENT(ParticleEffect);

namespace {

uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

constexpr uint64_t kFnvBasis = 0xCBF29CE484222325ull;

uint64_t HashText(uint64_t h, std::string_view text) { // FNV-1a
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ull;
    }
    return h;
}

// The hash of the object's scene path ("Track/Lane1/Flame") without building it: an
// effect switched on in a running frame does not allocate for its seed.
uint64_t HashPath(const Transform& t) {
    const Transform* parent = t.Parent();
    const uint64_t h = parent ? HashText(HashPath(*parent), "/") : kFnvBasis;
    return HashText(h, t.Object().Name());
}

} // namespace

void ParticleEffect::Awake() {
    // The path, not the address, so the same scene looks the same on every run.
    const uint64_t base = seed != 0 ? static_cast<uint64_t>(static_cast<uint32_t>(seed)) : HashPath(GetTransform());
    rng_ = SplitMix(base);
    if (rng_ == 0) rng_ = 0x2545F4914F6CDD1Dull; // xorshift must not start at zero
}

void ParticleEffect::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
    // A switched-off effect shows nothing, and plays afresh when switched back on.
    emitting_ = false;
    stopRequested_ = true;
    Clear();
    SleepIfStopped();
}

void ParticleEffect::LateUpdate() { Simulate(Engine::Current().Time().deltaTime); }

float ParticleEffect::Random01() {
    // xorshift64*: tiny, good enough for visuals, and independent of the game's numbers.
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    const uint64_t r = rng_ * 0x2545F4914F6CDD1Dull;
    return static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);
}

void ParticleEffect::Play() {
    if (!Object().ActiveInHierarchy()) return;
    if (rng_ == 0) Awake();
    emitting_ = true;
    stopRequested_ = false;
    elapsed_ = 0;
    emitDebt_ = 0;
    for (int32_t i = 0; i < burst; ++i) Emit();
    if (!looping && duration <= 0) emitting_ = false;
    SetWantsLateUpdate(true);
    SleepIfStopped();
}

// A stopped effect's step would change nothing (no particle to age, no emission to
// advance), so it leaves the late phase until the next Play.
void ParticleEffect::SleepIfStopped() {
    if (IsStopped()) SetWantsLateUpdate(false);
}

void ParticleEffect::Stop() {
    emitting_ = false;
    stopRequested_ = true;
    SleepIfStopped();
}

void ParticleEffect::Clear() {
    count_ = 0;
    SleepIfStopped();
}

bool ParticleEffect::IsPlaying() const { return emitting_ || (!stopRequested_ && count_ > 0); }

bool ParticleEffect::IsStopped() const { return !emitting_ && count_ == 0; }

Color ParticleEffect::ColorOf(const Particle& p) const {
    const float life = p.lifetime > 0 ? Clamp01(1.0f - p.age / p.lifetime) : 0.0f;
    return color.WithAlpha(color.a * life);
}

void ParticleEffect::Emit() {
    if (count_ >= kCapacity) return;
    const Transform& t = GetTransform();
    // A direction inside the cone around the object's up axis, uniform over the cap.
    const float cosMax = det::Cos(Clamp(spread, 0.0f, 180.0f) * kDegToRad);
    const float cosTheta = 1.0f - Random01() * (1.0f - cosMax);
    const float sinTheta = det::Sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = Random01() * 2.0f * kPi;
    const Vec3 local{sinTheta * det::Cos(phi), cosTheta, sinTheta * det::Sin(phi)};
    const float speedScale = 0.8f + 0.4f * Random01();
    const float lifeScale = 0.8f + 0.2f * Random01();
    const float sizeScale = 0.8f + 0.4f * Random01();

    Particle& p = pool_[count_++];
    p.position = t.Position();
    p.velocity = t.Rotation() * local * (speed * speedScale);
    p.age = 0;
    p.lifetime = lifetime * lifeScale;
    p.size = size * sizeScale;
}

void ParticleEffect::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age and move the living first: a particle born this step starts at the emitter.
    for (std::size_t i = 0; i < count_;) {
        Particle& p = pool_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = pool_[--count_];
            continue;
        }
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!emitting_) {
        SleepIfStopped();
        return;
    }
    float active = dt;
    if (!looping) active = std::min(dt, std::max(0.0f, duration - elapsed_));
    elapsed_ += dt;
    emitDebt_ = std::min(emitDebt_ + std::max(0.0f, rate) * active, static_cast<float>(kCapacity));
    // Owed particles beyond the capacity are dropped rather than carried, so a full
    // effect does not burst when room frees up.
    while (emitDebt_ >= 1.0f) {
        Emit();
        emitDebt_ -= 1.0f;
    }
    if (!looping && elapsed_ >= duration) emitting_ = false;
    SleepIfStopped();
}

} // namespace ember
