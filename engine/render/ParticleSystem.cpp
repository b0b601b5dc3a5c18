/*
 * Simulates particles on the CPU in a dense array. Each update ages, moves and removes the living
 * ones, then turns the emission rate into whole new particles. Pausing halts all of that, while
 * stopping skips only the emission step, so what is alive still runs out its lifetime.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace bl {

void ParticleSystem::Play() {
    playing_ = true;
    paused_ = false;
}

void ParticleSystem::Stop() {
    playing_ = false;
    paused_ = false;
    // Dropping the fraction owed lets the next Play start counting from zero.
    emissionDebt_ = 0.0f;
}

void ParticleSystem::Pause() {
    // The playing flag stays as it was; IsPlaying and Simulate check the pause separately.
    paused_ = true;
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count, Random& random) {
    const Transform& transform = GetTransform();
    const Vector3 origin = transform.Position();
    const Quaternion facing = transform.Rotation();
    // A cone of 25 degrees gives about 0.906, and 180 gives -1, which covers the whole sphere.
    const float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
    const std::size_t room = static_cast<std::size_t>(std::max(maxParticles, 0));
    // Particles that find no room are dropped: Simulate has already taken them off the debt.
    for (int i = 0; i < count && particles_.size() < room; ++i) {
        // Uniform over the cap of the unit sphere around forward: cos of the polar angle is
        // uniform in [cosMax, 1].
        const float cosTheta = random.Range(cosMax, 1.0f);
        // Rounding could push the difference slightly below zero, and the root would then be NaN.
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = random.Range(0.0f, glm::two_pi<float>());
        const Vector3 local(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
        Particle& p = particles_.emplace_back();
        p.position = origin;
        p.velocity = facing * local * startSpeed;
        p.color = startColor;
        p.startLifetime = startLifetime;
        p.remainingLifetime = startLifetime;
    }
}

void ParticleSystem::Simulate(float deltaTime, Random& random) {
    if (paused_ || deltaTime <= 0.0f)
        return;
    const Vector3 gravity(0.0f, -9.81f * gravityModifier, 0.0f);
    // Swap-remove keeps the store dense without moving the rest.
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.remainingLifetime -= deltaTime;
        if (p.remainingLifetime <= 0.0f) {
            // The index stays put, so the particle moved into this place still gets its own step
            // this frame.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity changes before position, so the new speed already counts in this step. From
        // rest with a modifier of 1 and a step of 0.1 s, the speed becomes 0.981 downwards and the
        // particle falls 0.0981.
        p.velocity += gravity * deltaTime;
        p.position += p.velocity * deltaTime;
        ++i;
    }
    if (!playing_)
        return;
    // At 10 per second and steps of 0.016 s, each step adds 0.16; the seventh reaches 1.12, emits
    // one particle and carries 0.12 over.
    emissionDebt_ += std::max(emissionRate, 0.0f) * deltaTime;
    const int due = static_cast<int>(emissionDebt_);
    if (due > 0) {
        emissionDebt_ -= static_cast<float>(due);
        // New particles come after the movement loop, so they stay at the origin until the next
        // step.
        Emit(due, random);
    }
}

void ParticleSystem::OnEnable() {
    // Raising maxParticles while the system is live can still make the store grow during a frame.
    particles_.reserve(static_cast<std::size_t>(std::max(maxParticles, 0)));
    if (playOnAwake)
        Play();
}

void ParticleSystem::OnUpdate(const Clock& clock) {
    Simulate(clock.deltaTime, GetWorld().Rng());
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& type) {
    type.Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("emissionRate", &ParticleSystem::emissionRate, {.limit = FieldLimit::Min(0), .state = true})
        .Field("startLifetime", &ParticleSystem::startLifetime, {.limit = FieldLimit::Min(0)})
        .Field("startSpeed", &ParticleSystem::startSpeed, {.limit = FieldLimit::Min(0)})
        .Field("startColor", &ParticleSystem::startColor)
        .Field("coneAngle", &ParticleSystem::coneAngle, {.limit = FieldLimit::Range(0, 180)})
        .Field("gravityModifier", &ParticleSystem::gravityModifier, {.limit = FieldLimit::Range(0, 10)})
        .Field("maxParticles", &ParticleSystem::maxParticles, {.limit = FieldLimit::Range(1, 100000)})
        .State("isPlaying", &ParticleSystem::IsPlaying)
        .Operation("Play", &ParticleSystem::Play)
        .Operation("Stop", &ParticleSystem::Stop)
        .Operation("Pause", &ParticleSystem::Pause)
        .Operation("Clear", &ParticleSystem::Clear)
        .SinglePerObject();
}

} // namespace bl
