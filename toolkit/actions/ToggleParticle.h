#pragma once
#include "engine/core/Reflection.h"
#include "engine/render/ParticleSystem.h"

namespace bl {

/// Plays and stops its object's particle system, or lets one owner at a time hold it playing (a
/// tilt or velocity condition passes itself as the owner).
class ToggleParticle : public Component {
public:
    void Play();
    void Stop();
    /// Takes control for `owner` and plays, when nobody holds it; otherwise nothing.
    void PlayWithExclusivity(Component* owner);
    /// Lets go and stops, when `owner` holds it; otherwise nothing.
    void StopWithExclusivity(Component* owner);
    /// The component holding exclusive control, or nullptr.
    Component* CurrentOwner() const { return currentOwner_.Get(); }

    void OnCreate() override;

    static void Reflect(TypeBuilder<ToggleParticle>& type);

private:
    Ref<ParticleSystem> currentParticleSystem_;
    Ref<Component> currentOwner_;
};

} // namespace bl
