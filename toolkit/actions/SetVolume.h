#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"

namespace bl {

/// Sets, raises and lowers the volume of its object's audio source; SetAudioVolume suits a float
/// hook such as a slider's.
class SetVolume : public Component {
public:
    /// = 0.1. "The amount of change when changing the volume".
    float step = 0.1f;

    /// The source's volume := `value`, held to 0..1 as a source's volume always is.
    void SetAudioVolume(float value);
    /// Volume + `step`.
    void IncreaseVolume();
    /// Volume − `step`.
    void DecreaseVolume();

    void OnCreate() override;

    static void Reflect(TypeBuilder<SetVolume>& type);

private:
    Ref<AudioSource> audioSource_;
};

} // namespace bl
