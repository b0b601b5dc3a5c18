/*
 * Steps a world with a ParticleSystem in it and checks how many particles live, how they start and
 * how they respond to the playback calls. Emission and ageing happen as the world steps, while
 * Emit and Clear act at once. Randomness comes from the world, so the seed given to TestWorld
 * decides the outcome.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Random.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bl;
using bl::testing::TestWorld;

namespace {

// Configures the system while its object is inactive and activates it last, so that a system that
// plays on awake starts with these values and not with the defaults.
ParticleSystem& AddSystem(TestWorld& w, float rate, float lifetime, bool playOnAwake = true) {
    GameObject& object = w.Create("Sparks", {1, 2, 3});
    object.SetActive(false);
    auto& system = object.AddComponent<ParticleSystem>();
    system.emissionRate = rate;
    system.startLifetime = lifetime;
    system.playOnAwake = playOnAwake;
    object.SetActive(true);
    return system;
}

} // namespace

TEST(ParticleSystem, EmitsAtItsRateAndParticlesDieAtTheirLifetime) {
    struct Case {
        float rate, lifetime, seconds;
        int expected;
    };
    // Expected counts are rate × time until the first particles die, and rate × lifetime from then
    // on: 10 × 1 = 10, 10 × 0.5 = 5, 72 × 0.5 = 36.
    const Case cases[] = {
        {10, 5, 1.0f, 10},   // all still alive
        {10, 0.5f, 2.0f, 5}, // steady state: rate × lifetime
        {72, 10, 0.5f, 36},  // one per frame
        {0, 5, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rate " << c.rate << ", lifetime " << c.lifetime);
        TestWorld w;
        ParticleSystem& system = AddSystem(w, c.rate, c.lifetime);
        w.StepSeconds(c.seconds);
        // Births and deaths fall on whole frames, so the count may be one off.
        EXPECT_NEAR(system.ParticleCount(), c.expected, 1);
        EXPECT_TRUE(system.IsPlaying());
    }
}

TEST(ParticleSystem, NewParticlesTakeStartColourLifetimeAndLeaveInsideTheCone) {
    TestWorld w;
    // With a rate of 0 and no play on awake, the particles can only come from the Emit call below.
    ParticleSystem& system = AddSystem(w, 0, 2, false);
    system.startColor = Color(1, 0.5f, 0, 1);
    system.startSpeed = 2;
    system.coneAngle = 30;
    // No step follows, so lifetimes and positions are still those at birth.
    system.Emit(200, w.world().Rng());
    ASSERT_EQ(system.ParticleCount(), 200);
    for (const Particle& p : system.Particles()) {
        EXPECT_EQ(p.color, Color(1, 0.5f, 0, 1));
        EXPECT_FLOAT_EQ(p.remainingLifetime, 2.0f);
        EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
        // The cone opens along +z. Rounding can push the normalised z slightly past 1, where acos
        // gives no number, hence the clamp.
        const float angle = glm::degrees(std::acos(std::clamp(glm::normalize(p.velocity).z, -1.0f, 1.0f)));
        EXPECT_LE(angle, 30.0f + 1e-3f);
        EXPECT_EQ(p.position, Vector3(1, 2, 3));
    }
}

TEST(ParticleSystem, SameSeedSameParticles) {
    auto run = [](std::uint32_t seed) {
        TestWorld w(seed);
        ParticleSystem& system = AddSystem(w, 50, 3);
        w.Step(40);
        std::vector<Vector3> positions;
        for (const Particle& p : system.Particles())
            positions.push_back(p.position);
        return positions;
    };
    const auto first = run(7);
    // Two empty runs would also compare equal, so this gives the next check its meaning.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, run(7));
    EXPECT_NE(first, run(8));
}

TEST(ParticleSystem, StopLetsParticlesLiveOutPauseFreezesClearEmpties) {
    TestWorld w;
    ParticleSystem& system = AddSystem(w, 72, 0.5f);
    w.Step(18); // a quarter second
    const int alive = system.ParticleCount();
    ASSERT_GT(alive, 10);

    system.Pause();
    EXPECT_FALSE(system.IsPlaying());
    const Vector3 frozen = system.Particles().front().position;
    // A full second is twice the lifetime: without the pause all of these particles would be dead.
    w.Step(72);
    EXPECT_EQ(system.ParticleCount(), alive);
    EXPECT_EQ(system.Particles().front().position, frozen);

    // Play ends the pause so that the particles age again, and Stop then ends only the emission.
    system.Play();
    system.Stop();
    EXPECT_FALSE(system.IsPlaying());
    // The oldest particles are nearly 0.25 s old and have about as long left, the youngest nearly
    // 0.5 s; 0.35 s falls between.
    w.StepSeconds(0.35); // past the lifetime of the oldest, not of the youngest
    EXPECT_GT(system.ParticleCount(), 0) << "alive particles live out";
    EXPECT_LT(system.ParticleCount(), alive);
    // Together 0.55 s since the stop, longer than any particle can live.
    w.StepSeconds(0.2);
    EXPECT_EQ(system.ParticleCount(), 0);

    system.Play();
    w.Step(10);
    EXPECT_GT(system.ParticleCount(), 0);
    system.Clear();
    EXPECT_EQ(system.ParticleCount(), 0);
}

TEST(ParticleSystem, EmissionWaitsWhileTheStoreIsFull) {
    TestWorld w;
    GameObject& object = w.Create("Burst");
    object.SetActive(false);
    auto& system = object.AddComponent<ParticleSystem>();
    system.maxParticles = 5;
    system.emissionRate = 1000;
    object.SetActive(true);
    // Ten frames at this rate ask for well over a hundred particles, yet the store stays at its
    // limit of 5.
    w.Step(10);
    EXPECT_EQ(system.ParticleCount(), 5);
}
