#pragma once
// A small deterministic particle emitter the renderer draws as camera-facing billboards.
// Particles live in a fixed array in world space and advance in the late phase by game
// time. The effect draws its randomness from its own generator seeded from its object,
// never from the game's random numbers, so effects cannot change how a run plays out.
//
// States: never played or fully finished = stopped. Play starts emitting (looping, or
// for `duration` seconds); Stop ends emission at once, and the effect counts as stopped
// once its last particle has died. A non-looping effect that ran its duration is still
// playing until its particles are gone. A stopped effect asks for no late updates, so
// the coins' and lanterns' effects that wait for their moment cost a frame nothing.
#include "engine/math/Color.hpp"
#include "engine/math/Vec3.hpp"
#include "engine/render/ParticleStorage.hpp"
#include "engine/scene/Component.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace ember {

class ParticleEffect final : public Component {
    EMBER_COMPONENT(ParticleEffect)
public:
    static constexpr std::size_t kCapacity = ParticleStorage::kPoolCapacity;

    ParticleEffect() : pool_(ParticleStorage::Take()) { SetWantsLateUpdate(false); }
    ~ParticleEffect() override { ParticleStorage::Give(pool_); }
    ParticleEffect(const ParticleEffect&) = delete;
    ParticleEffect& operator=(const ParticleEffect&) = delete;

    Color color{1, 0.6f, 0.2f, 1};
    float rate = 20;          // particles per second while emitting
    float lifetime = 1;       // seconds
    float speed = 2;          // world units per second at birth
    float size = 0.2f;        // world units
    float spread = 30;        // half-angle in degrees of the cone around the object's up axis
    bool looping = false;
    float duration = 1;       // seconds of emission when not looping
    bool playOnAwake = false; // plays whenever the object becomes active
    int32_t burst = 0;        // particles emitted at once by each Play
    float gravity = 0;        // downward acceleration, world units per second squared
    int32_t seed = 0;         // 0: seeded from the object's path

    void VisitFields(FieldVisitor& v) override {
        v("color", color);
        v("rate", rate);
        v("lifetime", lifetime);
        v("speed", speed);
        v("size", size);
        v("spread", spread);
        v("looping", looping);
        v("duration", duration);
        v("playOnAwake", playOnAwake);
        v("burst", burst);
        v("gravity", gravity);
        v("seed", seed);
    }

    // Starts (or restarts) emission from the object's current position; particles
    // already alive carry on.
    void Play();
    // Ends emission; live particles fade out on their own.
    void Stop();
    // Removes every live particle (emission state unchanged).
    void Clear();

    bool IsPlaying() const;
    bool IsStopped() const;
    bool IsEmitting() const { return emitting_; }

    std::span<const Particle> Particles() const { return {pool_, count_}; }
    std::size_t ParticleCount() const { return count_; }
    // The colour of a particle, its alpha fading out over its life.
    Color ColorOf(const Particle& p) const;

    // Advances emission and particles by dt seconds; the late phase calls it while the
    // effect is emitting or has particles. Kept out of line: the late-update call is the
    // frame's bookkeeping, the simulation the effect's own work.
    [[gnu::noinline]] void Simulate(float dt);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Emit();
    float Random01();
    void SleepIfStopped();

    std::size_t count_ = 0;
    bool emitting_ = false;
    bool stopRequested_ = false; // Stop was called since the last Play
    float elapsed_ = 0;          // seconds since Play
    float emitDebt_ = 0;         // fractional particles owed to the rate
    uint64_t rng_ = 0;
    // kCapacity particles of storage from ParticleStorage, taken for the effect's whole
    // life; the first count_ are alive, the rest is never read. Written only as
    // particles are born into it, so the effects a level holds and never plays
    // (hundreds, thousands when it grows) leave its memory untouched.
    Particle* pool_;
};

} // namespace ember
