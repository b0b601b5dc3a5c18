#include "engine/audio/AudioReverbFilter.h"

#include "engine/audio/AudioWorld.h"
#include "engine/core/World.h"

namespace bl {

void AudioReverbFilter::OnEnable() {
    audioWorld_ = &GetWorld().System<AudioWorld>();
    audioWorld_->Add(*this);
}

void AudioReverbFilter::OnDisable() {
    if (audioWorld_)
        audioWorld_->Remove(*this);
    audioWorld_ = nullptr;
}

void AudioReverbFilter::Reflect(TypeBuilder<AudioReverbFilter>& type) {
    type.EnumField("reverbPreset", &AudioReverbFilter::reverbPreset, AudioReverbPresetNames());
}

} // namespace bl
