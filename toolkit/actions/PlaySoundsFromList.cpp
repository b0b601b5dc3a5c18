/*
 * Keeps a signed selection into a clip list and plays the selected clip on the sibling audio
 * source. Each selecting operation first leaves on an empty list, then moves `index_`, then hands
 * over to PlaySelected, the one place that turns the index into an entry. Pausing and stopping
 * leave the selection alone, so PlayCurrentClip can start the same entry again.
 */
#include "toolkit/actions/PlaySoundsFromList.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/audio/AudioSource.h"

namespace bl {

void PlaySoundsFromList::OnCreate() {
    audioSource_ = GetGameObject().GetComponent<AudioSource>();
}

void PlaySoundsFromList::NextClip() {
    if (Count() == 0)
        return;
    index_ = math::StepIndex(index_, 1, Count());
    PlaySelected();
}

void PlaySoundsFromList::PreviousClip() {
    if (Count() == 0)
        return;
    // The index keeps its sign: from 0 it becomes -1 in a list of three, and IndexEntry then
    // selects entry 1.
    index_ = math::StepIndex(index_, -1, Count());
    PlaySelected();
}

void PlaySoundsFromList::RandomClip() {
    if (Count() == 0)
        return;
    // Count() - 1 is the last entry; on an empty list the upper bound would be -1, hence the check
    // above. The same entry may come up twice in a row.
    index_ = GetWorld().Rng().Range(0, Count() - 1);
    PlaySelected();
}

void PlaySoundsFromList::PlayAtIndex(int value) {
    if (Count() == 0)
        return;
    // With three clips, a value of 7 selects entry 2.
    index_ = math::ClampIndex(value, Count());
    PlaySelected();
}

void PlaySoundsFromList::PauseClip() {
    if (AudioSource* source = audioSource_.Get())
        source->Pause();
}

void PlaySoundsFromList::StopClip() {
    if (AudioSource* source = audioSource_.Get())
        source->Stop();
}

void PlaySoundsFromList::PlayCurrentClip() {
    if (Count() == 0)
        return;
    PlaySelected();
}

void PlaySoundsFromList::PlaySelected() {
    AudioSource* source = audioSource_.Get();
    const std::size_t entry = math::IndexEntry(index_);
    // The list is public and can shrink after a selection: an index of 4 kept over a list cut to
    // three entries plays nothing instead of reading past the end.
    if (!source || entry >= audioClips.size())
        return;
    source->clip = audioClips[entry];
    source->Play();
}

namespace {

/// The sibling audio source, adjusted as when the component is added to an object, unless the
/// scene sets that field itself.
void AdjustAudioSource(PlaySoundsFromList& component, const SceneSetQuery& sceneSets) {
    AudioSource* source = component.GetGameObject().GetComponent<AudioSource>();
    if (!source)
        return;
    // Playing never sets the loop flag, so changing shouldLoop later has no effect on the source
    // by itself.
    if (!sceneSets(*source, "loop"))
        source->loop = component.shouldLoop;
}

} // namespace

void PlaySoundsFromList::Reflect(TypeBuilder<PlaySoundsFromList>& type) {
    using P = PlaySoundsFromList;
    type.Field("shouldLoop", &P::shouldLoop, {.tooltip = "Loop the currently playing sound"})
        .AssetListField<AudioClip>("audioClips", &P::audioClips,
                                   {.tooltip = "The list of audio clips to play from"})
        .State("index", &P::Index)
        .Operation("NextClip", &P::NextClip)
        .Operation("PreviousClip", &P::PreviousClip)
        .Operation("RandomClip", &P::RandomClip)
        .Operation("PlayAtIndex", &P::PlayAtIndex)
        .Operation("PauseClip", &P::PauseClip)
        .Operation("StopClip", &P::StopClip)
        .Operation("PlayCurrentClip", &P::PlayCurrentClip)
        .Requires("AudioSource")
        .AfterSceneLoad(&AdjustAudioSource);
}

} // namespace bl
