#pragma once
#include "engine/audio/AudioDevice.h"

namespace bl {

/// The headless default: nothing is heard; play state and timing still run in the world.
class NoneAudioDevice final : public AudioDevice {
public:
    const char* Name() const override { return "none"; }
    void Render(const AudioSystem&, float) override {}
};

} // namespace bl
