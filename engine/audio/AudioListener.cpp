#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioWorld.h"
#include "engine/core/World.h"

namespace bl {

void AudioListener::OnEnable() {
    audioWorld_ = &GetWorld().System<AudioWorld>();
    audioWorld_->Add(*this);
}

void AudioListener::OnDisable() {
    if (audioWorld_)
        audioWorld_->Remove(*this);
    audioWorld_ = nullptr;
}

void AudioListener::Reflect(TypeBuilder<AudioListener>& type) {
    type.SinglePerObject();
}

} // namespace bl
