/*
 * Enters the filter in the world's AudioSystem while it is enabled, and removes it through the
 * pointer kept from OnEnable; the preset is reflected by name.
 */
#include "engine/audio/AudioReverbFilter.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace bl {

void AudioReverbFilter::OnEnable() {
    audioSystem_ = &GetWorld().System<AudioSystem>();
    audioSystem_->Add(*this);
}

void AudioReverbFilter::OnDisable() {
    if (audioSystem_)
        audioSystem_->Remove(*this);
    audioSystem_ = nullptr;
}

void AudioReverbFilter::Reflect(TypeBuilder<AudioReverbFilter>& type) {
    type.EnumField("reverbPreset", &AudioReverbFilter::reverbPreset, AudioReverbPresetNames());
}

} // namespace bl
