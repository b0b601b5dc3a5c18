/*
 * Looks up the particle system once in OnCreate, then writes each given rate to it unchanged;
 * without a system SetRate does nothing.
 */
#include "toolkit/actions/SetParticleRate.h"

#include "engine/core/GameObject.h"

namespace bl {

void SetParticleRate::OnCreate() {
    currentParticleSystem_ = GetGameObject().GetComponent<ParticleSystem>();
}

void SetParticleRate::SetRate(float value) {
    if (ParticleSystem* system = currentParticleSystem_.Get())
        system->emissionRate = value;
}

void SetParticleRate::Reflect(TypeBuilder<SetParticleRate>& type) {
    type.Operation("SetRate", &SetParticleRate::SetRate).Requires("ParticleSystem");
}

} // namespace bl
