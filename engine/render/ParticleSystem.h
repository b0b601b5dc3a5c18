#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

#include <vector>

namespace bl {

class Random;

/// One live particle, in world space.
struct Particle {
    Vector3 position{0.0f};
    Vector3 velocity{0.0f};
    Color color{1.0f};
    /// Seconds left to live.
    float remainingLifetime = 0.0f;
    /// Seconds it lives in all (its start lifetime).
    float startLifetime = 0.0f;
};

/// Emits particles from its object's position and moves them in world space. The simulation is
/// engine state, advanced once per frame by the scaled frame time in the component's update, so
/// tests and the trace read what a device would draw. Launch directions come from the world's
/// seeded random source, so runs with the same seed make the same particles.
///
/// Play starts emitting (or continues after Pause); Stop ends emission and lets the particles
/// alive live out; Pause freezes emission and particles alike. The particle store is sized to
/// `maxParticles` when the system becomes live, so frames allocate nothing.
class ParticleSystem final : public Component {
public:
    /// = true. Plays each time the system becomes live (enabled on an active object).
    bool playOnAwake = true;
    /// = 10, particles per second, at least 0. Emission rate over time.
    float emissionRate = 10.0f;
    /// = 5, seconds, at least 0. How long each new particle lives.
    float startLifetime = 5.0f;
    /// = 5, metres per second, at least 0. Launch speed of each new particle.
    float startSpeed = 5.0f;
    /// = opaque white. Colour of each new particle.
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
    /// = 25, degrees, 0..180. Half-angle of the launch cone about the object's forward (180 is
    /// any direction).
    float coneAngle = 25.0f;
    /// = 0, 0..10. Multiple of the world's gravity (9.81 m/s² down) that pulls particles.
    float gravityModifier = 0.0f;
    /// = 1000, 1..100000. Most particles alive at once; emission waits while the store is full.
    int maxParticles = 1000;

    /// Starts emitting, or continues after Pause.
    void Play();
    /// Ends emission; particles already alive live out.
    void Stop();
    /// Freezes emission and every particle until Play.
    void Pause();
    /// Removes every live particle at once.
    void Clear();
    /// Emitting and not paused.
    bool IsPlaying() const { return playing_ && !paused_; }
    bool IsPaused() const { return paused_; }
    /// Particles alive now.
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    /// The live particles, in no particular order.
    const std::vector<Particle>& Particles() const { return particles_; }
    /// Emits `count` particles at once (up to the store's room), drawing from `random`.
    void Emit(int count, Random& random);

    /// Advances emission and particles by `deltaTime` seconds, drawing new particles from
    /// `random`. Does nothing while paused.
    void Simulate(float deltaTime, Random& random);

    void OnEnable() override;
    /// Advances the simulation by the frame's scaled time with the world's random source.
    void OnUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<ParticleSystem>& type);

private:
    std::vector<Particle> particles_;
    /// Fractions of a particle owed by emission so far.
    float emissionDebt_ = 0.0f;
    bool playing_ = false;
    bool paused_ = false;
};

} // namespace bl
