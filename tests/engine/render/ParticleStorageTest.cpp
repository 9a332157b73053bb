// The particle pools' storage: every effect alive has a pool of its own, whole and
// apart from every other; a pool given back is the next one handed out; giving pools
// back never allocates (an effect may be destroyed in a running frame); and a
// destroyed effect's pool serves the next effect made.
#include "engine/render/ParticleStorage.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "support/AllocationCounter.hpp"
#include "support/TestEngine.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

using ember::Particle;
using ember::ParticleStorage;

namespace {

TEST(ParticleStorageTest, LivePoolsAreWholeAndApartAcrossBlocks) {
    std::vector<Particle*> pools;
    for (std::size_t i = 0; i < ParticleStorage::kPoolsPerBlock * 3 + 5; ++i) pools.push_back(ParticleStorage::Take());
    // Every particle of every pool written: a pool overlapping another would be caught
    // by the check below, and a pool past its block's end by the sanitizer build.
    for (std::size_t i = 0; i < pools.size(); ++i)
        for (std::size_t k = 0; k < ParticleStorage::kPoolCapacity; ++k) pools[i][k].age = static_cast<float>(i);
    for (std::size_t i = 0; i < pools.size(); ++i)
        for (std::size_t k = 0; k < ParticleStorage::kPoolCapacity; ++k) ASSERT_EQ(pools[i][k].age, static_cast<float>(i));
    std::vector<Particle*> sorted = pools;
    std::sort(sorted.begin(), sorted.end(), std::less<>{});
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_GE(reinterpret_cast<std::uintptr_t>(sorted[i]) - reinterpret_cast<std::uintptr_t>(sorted[i - 1]),
                  ParticleStorage::kPoolCapacity * sizeof(Particle));
    for (Particle* p : pools) ParticleStorage::Give(p);
}

TEST(ParticleStorageTest, GivingBackNeverAllocatesAndTheNextTakeReusesIt) {
    std::vector<Particle*> pools;
    for (std::size_t i = 0; i < ParticleStorage::kPoolsPerBlock * 2; ++i) pools.push_back(ParticleStorage::Take());
    {
        ember::test::AllocationScope scope;
        for (Particle* p : pools) ParticleStorage::Give(p);
        ParticleStorage::Give(nullptr);
        EXPECT_EQ(scope.Count(), 0u);
    }
    Particle* again = ParticleStorage::Take();
    EXPECT_EQ(again, pools.back());
    ParticleStorage::Give(again);
}

TEST(ParticleStorageTest, ADestroyedEffectsPoolServesTheNextEffect) {
    ember::test::TestEngine t;
    ember::GameObject& a = t.Scene().CreateObject("A");
    auto& fx = a.AddComponent<ember::ParticleEffect>();
    fx.burst = 5;
    fx.Play();
    ASSERT_EQ(fx.ParticleCount(), 5u);
    const Particle* pool = fx.Particles().data();
    t.Scene().DestroyNow(a);
    auto& next = t.Scene().CreateObject("B").AddComponent<ember::ParticleEffect>();
    EXPECT_EQ(next.Particles().data(), pool);
    EXPECT_EQ(next.ParticleCount(), 0u);
}

} // namespace
