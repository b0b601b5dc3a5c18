/*
 * Runs one sound on a sibling audio source through Play and Pause, in which the toggles, the start
 * option and the exclusive calls all end. The exclusive calls add an owner on top: the first
 * caller holds the sound until it stops it or is destroyed. Plain Play and Pause neither check nor
 * change that owner.
 */
#include "toolkit/actions/PlayContinuousSound.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/audio/AudioSource.h"

namespace bl {

void PlayContinuousSound::OnCreate() {
    audioSource_ = GetGameObject().GetComponent<AudioSource>();
    if (AudioSource* source = audioSource_.Get())
        source->volume = volume;
}

void PlayContinuousSound::OnStart() {
    if (playOnStart)
        Play();
}

void PlayContinuousSound::Play() {
    if (AudioSource* source = audioSource_.Get()) {
        // Assigned on each start, because Pause takes the clip away and SetClip changes only
        // `sound`; a new sound is heard from the next Play.
        source->clip = sound;
        source->Play();
    }
}

void PlayContinuousSound::Pause() {
    if (AudioSource* source = audioSource_.Get()) {
        source->clip = nullptr;
        source->Pause();
    }
}

void PlayContinuousSound::PlayWithExclusivity(Component* owner) {
    // A destroyed owner reads as none here too, so a vanished holder does not block the next one.
    if (currentOwner_)
        return;
    currentOwner_ = owner;
    Play();
}

void PlayContinuousSound::StopWithExclusivity(Component* owner) {
    // A destroyed owner reads as none and no longer matches; only a live holder lets go.
    if (!owner || currentOwner_.Get() != owner)
        return;
    currentOwner_.Reset();
    Pause();
}

void PlayContinuousSound::TogglePlay() {
    if (IsPlaying())
        Pause();
    else
        Play();
}

void PlayContinuousSound::SetPlay(bool playAudio) {
    if (playAudio)
        Play();
    else
        Pause();
}

bool PlayContinuousSound::IsPlaying() const {
    // A missing source counts as not playing, so TogglePlay then goes to Play, which does nothing.
    const AudioSource* source = audioSource_.Get();
    return source && source->IsPlaying();
}

void PlayContinuousSound::SetClipFromPath(std::string path) {
    std::string error;
    // When loading fails, `sound` keeps its earlier clip and only the warning tells of it.
    if (auto clip = GetWorld().Assets().Load<AudioClip>(path, error))
        SetClip(std::move(clip));
    else
        Log::Warning("PlayContinuousSound on '" + ObjectName() + "': SetClip: " + error, this);
}

namespace {

/// The sibling audio source, adjusted as when the component is added to an object, unless the
/// scene sets that field itself.
void AdjustAudioSource(PlayContinuousSound& component, const SceneSetQuery& sceneSets) {
    AudioSource* source = component.GetGameObject().GetComponent<AudioSource>();
    if (!source)
        return;
    // Left on, this flag would start the source by itself, whatever playOnStart says.
    if (!sceneSets(*source, "playOnAwake"))
        source->playOnAwake = false;
    // Play does not touch the loop flag, so the repeating depends on this setting.
    if (!sceneSets(*source, "loop"))
        source->loop = true;
}

} // namespace

void PlayContinuousSound::Reflect(TypeBuilder<PlayContinuousSound>& type) {
    using P = PlayContinuousSound;
    type.AssetField<AudioClip>("sound", &P::sound, {.tooltip = "The sound that is played"})
        .Field("playOnStart", &P::playOnStart, {.tooltip = "Controls if the sound plays on start"})
        .Field("volume", &P::volume, {.tooltip = "The volume of the sound", .limit = FieldLimit::Range(0, 1)})
        .State("isPlaying", &P::IsPlaying)
        .Operation("Play", &P::Play)
        .Operation("Pause", &P::Pause)
        .Operation("PlayWithExclusivity", &P::PlayWithExclusivity)
        .Operation("StopWithExclusivity", &P::StopWithExclusivity)
        .Operation("TogglePlay", &P::TogglePlay)
        .Operation("SetPlay", &P::SetPlay)
        .Operation("SetClip", &P::SetClipFromPath)
        .Requires("AudioSource")
        .AfterSceneLoad(&AdjustAudioSource);
}

} // namespace bl
