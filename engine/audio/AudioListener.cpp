/*
 * Joins the world's AudioSystem on enable and leaves it on disable; the pointer is null in
 * between, so a repeated disable does nothing.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace bl {

void AudioListener::OnEnable() {
    audioSystem_ = &GetWorld().System<AudioSystem>();
    audioSystem_->Add(*this);
}

void AudioListener::OnDisable() {
    if (audioSystem_)
        audioSystem_->Remove(*this);
    audioSystem_ = nullptr;
}

void AudioListener::Reflect(TypeBuilder<AudioListener>& type) {
    type.SinglePerObject();
}

} // namespace bl
