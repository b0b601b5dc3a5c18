#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"

namespace bl {

/// Plays one short sound on its object's audio source each time Play is called, at a pitch
/// varied a little at random so that repeats do not sound the same. Calls overlap.
class PlayQuickSound : public Component {
public:
    /// = none. "The sound that is played".
    std::shared_ptr<const AudioClip> sound;
    /// = 1, 0..1. "The volume of the sound", of each one-shot.
    float volume = 1.0f;
    /// = 0, 0..1. "The range of pitch the sound is played at (-pitch, pitch)".
    float randomPitchVariance = 0.0f;

    /// Plays `sound` once at 1 ± up to `randomPitchVariance` (ends included, from the world's
    /// random source), then puts the source's pitch back to 1 at once.
    void Play();

    void OnCreate() override;

    static void Reflect(TypeBuilder<PlayQuickSound>& type);

private:
    Ref<AudioSource> audioSource_;
    /// The pitch the audio source returns to after each sound.
    float defaultPitch_ = 1.0f;
};

} // namespace bl
