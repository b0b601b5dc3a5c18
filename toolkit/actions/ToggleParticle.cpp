/*
 * Starts and stops the particle system found at creation, either directly or on behalf of one
 * owner. `currentOwner_` acts as the lock: whoever takes it first holds it until the same
 * component lets go. Plain Play and Stop neither check nor change it, so they act even while it is
 * held.
 */
#include "toolkit/actions/ToggleParticle.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"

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
    // A repeated request from the holder is ignored too, so calls do not nest: one
    // StopWithExclusivity ends the hold however often it was asked for.
    if (currentOwner_)
        return;
    currentOwner_ = owner;
    Play();
}

void ToggleParticle::StopWithExclusivity(Component* owner) {
    // Null is refused first because it would otherwise match the empty reference and stop the
    // system while nobody holds it.
    if (!owner || currentOwner_.Get() != owner)
        return;
    currentOwner_.Reset();
    Stop();
}

namespace {

/// The particle system it switches does not play on its own, as when the component is added to an object, unless the scene sets that itself.
void AdjustAfterLoad(ToggleParticle& component, const SceneSetQuery& sceneSets) {
    ParticleSystem* system = component.GetGameObject().GetComponent<ParticleSystem>();
    if (system && !sceneSets(*system, "playOnAwake"))
        system->playOnAwake = false;
}

} // namespace

void ToggleParticle::Reflect(TypeBuilder<ToggleParticle>& type) {
    type.Operation("Play", &ToggleParticle::Play)
        .Operation("Stop", &ToggleParticle::Stop)
        .Operation("PlayWithExclusivity", &ToggleParticle::PlayWithExclusivity)
        .Operation("StopWithExclusivity", &ToggleParticle::StopWithExclusivity)
        .Requires("ParticleSystem")
        .AfterSceneLoad(&AdjustAfterLoad);
}

} // namespace bl
