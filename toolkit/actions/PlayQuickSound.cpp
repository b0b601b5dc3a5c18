#include "toolkit/actions/PlayQuickSound.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/audio/AudioSource.h"

namespace bl {

void PlayQuickSound::OnCreate() {
    audioSource_ = GetGameObject().GetComponent<AudioSource>();
}

void PlayQuickSound::Play() {
    AudioSource* source = audioSource_.Get();
    if (!source)
        return;
    const float offset = GetWorld().Rng().Range(-randomPitchVariance, randomPitchVariance);
    // A one-shot keeps the pitch the source had when it started, so resetting at once is safe.
    source->pitch = defaultPitch_ + offset;
    source->PlayOneShot(sound, volume);
    source->pitch = defaultPitch_;
}

namespace {

/// The sibling audio source, adjusted as when the component is added to an object, unless the
/// scene sets that field itself.
void AdjustAudioSource(PlayQuickSound& component, const SceneSetQuery& sceneSets) {
    AudioSource* source = component.GetGameObject().GetComponent<AudioSource>();
    if (!source)
        return;
    if (!sceneSets(*source, "playOnAwake"))
        source->playOnAwake = false;
}

} // namespace

void PlayQuickSound::Reflect(TypeBuilder<PlayQuickSound>& type) {
    using P = PlayQuickSound;
    type.AssetField<AudioClip>("sound", &P::sound, {.tooltip = "The sound that is played"})
        .Field("volume", &P::volume, {.tooltip = "The volume of the sound", .limit = FieldLimit::Range(0, 1)})
        .Field("randomPitchVariance", &P::randomPitchVariance,
               {.tooltip = "The range of pitch the sound is played at (-pitch, pitch)",
                .limit = FieldLimit::Range(0, 1)})
        .Operation("Play", &P::Play)
        .Requires("AudioSource")
        .AfterSceneLoad(&AdjustAudioSource);
}

} // namespace bl
