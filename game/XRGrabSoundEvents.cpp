/*
 * Turns the selection events of a grab interactable into one-shots on a single audio source.
 * OnCreate fills in the references and records the source's pitch, OnEnable and OnDisable attach
 * and detach four listeners, and each listener hands over to a Play method that takes no
 * arguments. Those methods all end in PlayClip, which varies the pitch for one clip and then puts
 * the recorded pitch back. Two flags hold back the first-grab and last-release sounds once they
 * have had their turn, until a reset method clears them.
 */
#include "game/XRGrabSoundEvents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"

namespace bl {

// References set beforehand are kept and only empty ones are looked up on this object. A source is
// added when there is none, so the pitch read at the end has a source to come from. That pitch
// stays the base for every clip: a later change to the source's own pitch is overwritten when the
// next clip plays.
void XRGrabSoundEvents::OnCreate() {
    GameObject& object = GetGameObject();
    if (!grabInteractable)
        grabInteractable = object.GetComponent<XRGrabInteractable>();
    if (!audioSource) {
        AudioSource* own = object.GetComponent<AudioSource>();
        audioSource = own ? own : &object.AddComponent<AudioSource>();
    }
    ConfigureAudioSource();
    defaultPitch_ = audioSource->pitch;
}

// Called from OnCreate alone, so a change to spatialAudio after that does not reach the source. A
// source that was assigned by hand has these settings replaced too, while its pitch is left as it
// was.
void XRGrabSoundEvents::ConfigureAudioSource() {
    AudioSource* source = audioSource.Get();
    if (!source)
        return;
    source->playOnAwake = false;
    source->loop = false;
    source->spatialBlend = spatialAudio ? 1.0f : 0.0f;
    source->dopplerLevel = 0.0f;
    source->minDistance = 0.1f;
    source->maxDistance = 10.0f;
    source->rolloffMode = AudioRolloffMode::Logarithmic;
}

// The four pairs added here have to match the four removed in OnDisable, or a listener stays on
// the interactable after this component is disabled.
void XRGrabSoundEvents::OnEnable() {
    XRGrabInteractable* interactable = grabInteractable.Get();
    if (!interactable)
        return;
    interactable->selectEntered.Add(this, &XRGrabSoundEvents::PlayOnSelectEntered);
    interactable->selectExited.Add(this, &XRGrabSoundEvents::PlayOnSelectExited);
    interactable->firstSelectEntered.Add(this, &XRGrabSoundEvents::PlayOnFirstSelectEntered);
    interactable->lastSelectExited.Add(this, &XRGrabSoundEvents::PlayOnLastSelectExited);
}

// Removal goes to the interactable referenced at this moment, so grabInteractable has to stay the
// same from OnEnable to OnDisable.
void XRGrabSoundEvents::OnDisable() {
    XRGrabInteractable* interactable = grabInteractable.Get();
    if (!interactable)
        return;
    interactable->selectEntered.Remove(this, &XRGrabSoundEvents::PlayOnSelectEntered);
    interactable->selectExited.Remove(this, &XRGrabSoundEvents::PlayOnSelectExited);
    interactable->firstSelectEntered.Remove(this, &XRGrabSoundEvents::PlayOnFirstSelectEntered);
    interactable->lastSelectExited.Remove(this, &XRGrabSoundEvents::PlayOnLastSelectExited);
}

void XRGrabSoundEvents::PlayOnSelectEntered(const SelectEnterEventArgs&) {
    PlaySelectEnteredSound();
}

void XRGrabSoundEvents::PlayOnSelectExited(const SelectExitEventArgs&) {
    PlaySelectExitedSound();
}

void XRGrabSoundEvents::PlayOnFirstSelectEntered(const SelectEnterEventArgs&) {
    PlayFirstSelectEnteredSound();
}

void XRGrabSoundEvents::PlayOnLastSelectExited(const SelectExitEventArgs&) {
    PlayLastSelectExitedSound();
}

void XRGrabSoundEvents::PlaySelectEnteredSound() {
    PlayClip(selectEnteredSound);
}

void XRGrabSoundEvents::PlaySelectExitedSound() {
    PlayClip(selectExitedSound);
}

// The flag is set even while firstSelectEnteredOnlyOnce is off, so switching the limit on after a
// grab keeps the sound silent until a reset.
void XRGrabSoundEvents::PlayFirstSelectEnteredSound() {
    if (firstSelectEnteredOnlyOnce && hasPlayedFirstSelectEntered_)
        return;
    // Used up even without a clip, so adding one later does not make an old first grab sound.
    hasPlayedFirstSelectEntered_ = true;
    PlayClip(firstSelectEnteredSound);
}

void XRGrabSoundEvents::PlayLastSelectExitedSound() {
    if (lastSelectExitedOnlyOnce && hasPlayedLastSelectExited_)
        return;
    hasPlayedLastSelectExited_ = true;
    PlayClip(lastSelectExitedSound);
}

void XRGrabSoundEvents::ResetOneShotState() {
    hasPlayedFirstSelectEntered_ = false;
    hasPlayedLastSelectExited_ = false;
}

void XRGrabSoundEvents::ResetFirstSelectEnteredState() {
    hasPlayedFirstSelectEntered_ = false;
}

void XRGrabSoundEvents::ResetLastSelectExitedState() {
    hasPlayedLastSelectExited_ = false;
}

// With a base of 1 and a variance of 0.1 the result lies between 0.9 and 1.1. Each call draws
// anew, so two clips started by the same grab can differ in pitch.
float XRGrabSoundEvents::GetPitch() const {
    return defaultPitch_ + GetWorld().Rng().Range(-randomPitchVariance, randomPitchVariance);
}

// A missing clip or source returns before GetPitch, so a silent event asks nothing of the world's
// random generator.
void XRGrabSoundEvents::PlayClip(const std::shared_ptr<const AudioClip>& clip) {
    AudioSource* source = audioSource.Get();
    if (!clip || !source)
        return;
    source->pitch = GetPitch();
    source->PlayOneShot(clip, volume);
    // A one-shot keeps the pitch it started with; the source returns to its base pitch at once.
    source->pitch = defaultPitch_;
}

void XRGrabSoundEvents::Reflect(TypeBuilder<XRGrabSoundEvents>& type) {
    using X = XRGrabSoundEvents;
    const std::string references = "References", clips = "Clips", playback = "Playback",
                      once = "One-Shot Event Behavior";
    type.SinglePerObject()
        .Field("grabInteractable", &X::grabInteractable, {.group = references})
        .Field("audioSource", &X::audioSource, {.group = references})
        .AssetField<AudioClip>("selectEnteredSound", &X::selectEnteredSound,
                               {.group = clips})
        .AssetField<AudioClip>("selectExitedSound", &X::selectExitedSound, {.group = clips})
        .AssetField<AudioClip>("firstSelectEnteredSound", &X::firstSelectEnteredSound,
                               {.group = clips})
        .AssetField<AudioClip>("lastSelectExitedSound", &X::lastSelectExitedSound,
                               {.group = clips})
        .Field("volume", &X::volume, {.group = playback, .limit = FieldLimit::Range(0, 1)})
        .Field("randomPitchVariance", &X::randomPitchVariance,
               {.group = playback, .limit = FieldLimit::Range(0, 1)})
        .Field("spatialAudio", &X::spatialAudio, {.group = playback})
        .Field("firstSelectEnteredOnlyOnce", &X::firstSelectEnteredOnlyOnce, {.group = once})
        .Field("lastSelectExitedOnlyOnce", &X::lastSelectExitedOnlyOnce, {.group = once})
        .Operation("PlaySelectEnteredSound", &X::PlaySelectEnteredSound)
        .Operation("PlaySelectExitedSound", &X::PlaySelectExitedSound)
        .Operation("PlayFirstSelectEnteredSound", &X::PlayFirstSelectEnteredSound)
        .Operation("PlayLastSelectExitedSound", &X::PlayLastSelectExitedSound)
        .Operation("ResetOneShotState", &X::ResetOneShotState)
        .Operation("ResetFirstSelectEnteredState", &X::ResetFirstSelectEnteredState)
        .Operation("ResetLastSelectExitedState", &X::ResetLastSelectExitedState);
}

} // namespace bl
