#pragma once
#include "engine/audio/AudioReverbPreset.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace bl {

class AudioSystem;

/// Gives the audio sources on its own object the reverb of a named room. A disabled filter, or
/// one set to Off, adds no reverb.
class AudioReverbFilter final : public Component {
public:
    /// = Generic. The room the reverb sounds like.
    AudioReverbPreset reverbPreset = AudioReverbPreset::Generic;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<AudioReverbFilter>& type);

private:
    AudioSystem* audioSystem_ = nullptr;
};

} // namespace bl
