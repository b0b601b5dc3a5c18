/*
 * Starts and stops a particle system, with an optional hold by one owner. The exclusive pair
 * respects the hold, while plain Play and Stop ignore it and leave the owner in place.
 */
#include "toolkit/actions/ToggleParticle.h"

#include "engine/core/GameObject.h"

namespace bl {

void ToggleParticle::OnCreate() {
    currentParticleSystem_ = GetGameObject().GetComponent<ParticleSystem>();
}

void ToggleParticle::Play() {
    if (ParticleSystem* system = currentParticleSystem_.Get())
        system->Play();
}

void ToggleParticle::Stop() {
    if (ParticleSystem* system = currentParticleSystem_.Get())
        system->Stop();
}

void ToggleParticle::PlayWithExclusivity(Component* owner) {
    // Even the present owner gets nothing from a second call, so a repeated request doesn't
    // restart the system.
    if (currentOwner_)
        return;
    currentOwner_ = owner;
    Play();
}

void ToggleParticle::StopWithExclusivity(Component* owner) {
    // Without the null test, a null owner would match an empty currentOwner_ and stop a system
    // nobody holds.
    if (!owner || currentOwner_.Get() != owner)
        return;
    currentOwner_.Reset();
    Stop();
}

void ToggleParticle::Reflect(TypeBuilder<ToggleParticle>& type) {
    type.Operation("Play", &ToggleParticle::Play)
        .Operation("Stop", &ToggleParticle::Stop)
        .Operation("PlayWithExclusivity", &ToggleParticle::PlayWithExclusivity)
        .Operation("StopWithExclusivity", &ToggleParticle::StopWithExclusivity)
        .Requires("ParticleSystem");
}

} // namespace bl
