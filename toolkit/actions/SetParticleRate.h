#pragma once
#include "engine/core/Reflection.h"
#include "engine/render/ParticleSystem.h"

namespace bl {

/// Sets how many particles per second its object's particle system emits; suits a float hook.
class SetParticleRate : public Component {
public:
    /// Emission rate over time := `value` particles per second.
    void SetRate(float value);

    void OnCreate() override;

    static void Reflect(TypeBuilder<SetParticleRate>& type);

private:
    Ref<ParticleSystem> currentParticleSystem_;
};

} // namespace bl
