#include "toolkit/actions/SetVolume.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace bl {

void SetVolume::OnCreate() {
    audioSource_ = GetGameObject().GetComponent<AudioSource>();
}

void SetVolume::SetAudioVolume(float value) {
    // The audio source takes any number into its field; keeping it to 0..1 is the source's
    // contract, so the clamp happens where the value is written.
    if (AudioSource* source = audioSource_.Get())
        source->volume = std::clamp(value, 0.0f, 1.0f);
}

void SetVolume::IncreaseVolume() {
    if (const AudioSource* source = audioSource_.Get())
        SetAudioVolume(source->volume + step);
}

void SetVolume::DecreaseVolume() {
    if (const AudioSource* source = audioSource_.Get())
        SetAudioVolume(source->volume - step);
}

void SetVolume::Reflect(TypeBuilder<SetVolume>& type) {
    type.Field("step", &SetVolume::step, {.tooltip = "The amount of change when changing the volume"})
        .Operation("SetAudioVolume", &SetVolume::SetAudioVolume)
        .Operation("IncreaseVolume", &SetVolume::IncreaseVolume)
        .Operation("DecreaseVolume", &SetVolume::DecreaseVolume)
        .Requires("AudioSource");
}

} // namespace bl
