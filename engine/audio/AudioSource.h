#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

#include <memory>
#include <vector>

namespace bl {

class AudioSystem;

/// How a 3D source gets quieter between its minimum and maximum distance.
enum class AudioRolloffMode {
    /// Inverse distance: full volume up to minDistance, then minDistance / distance, no quieter
    /// beyond maxDistance.
    Logarithmic,
    /// Straight line from full volume at minDistance to silence at maxDistance.
    Linear,
};

/// Plays a clip at its object's position. Play state is engine state advanced by game time in the
/// audio world's presentation step (after late updates): a non-looping clip stops by itself once
/// it has played through at the source's pitch, and tests and the trace read the same state that
/// a device makes audible.
///
/// One-shots play beside the main clip, overlap each other and leave `clip` alone. IsPlaying
/// and Time report the main clip only; Pause, UnPause and Stop act on the one-shots as well.
class AudioSource final : public Component {
public:
    /// = none. The clip Play starts.
    std::shared_ptr<const AudioClip> clip;
    /// = 1, 0..1. Loudness factor of everything the source plays.
    float volume = 1.0f;
    /// = 1, -3..3. Playback speed and pitch factor; 0 or below holds the sound where it is.
    float pitch = 1.0f;
    /// = false. Whether the main clip starts over at its end instead of stopping.
    bool loop = false;
    /// = true. Plays `clip` each time the source becomes live (enabled on an active object).
    bool playOnAwake = true;
    /// = 0, 0..1. 0 is heard the same from anywhere (2D), 1 is placed at the object (3D).
    float spatialBlend = 0.0f;
    /// = 1, 0..5. Strength of the pitch shift by relative motion (devices may ignore it).
    float dopplerLevel = 1.0f;
    /// = 1, metres, at least 0. Within this distance a 3D source plays at full volume.
    float minDistance = 1.0f;
    /// = 500, metres, at least 0. Beyond this distance a 3D source gets no quieter (logarithmic)
    /// or is silent (linear).
    float maxDistance = 500.0f;
    /// = Logarithmic. Distance attenuation of a 3D source.
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    /// = false. Keeps playing but silent.
    bool mute = false;
    /// = 0, seconds, at least 0. How long what the source plays takes to fade out when it stops
    /// (Stop, or the source leaving the scene, as music does at a scene load) instead of ending
    /// at once; 0 cuts it off. A paused source always ends at once.
    float stopFadeTime = 0.0f;

    AudioSource();

    /// Plays `clip` from its start (or from a position set with SetTime while stopped); restarts a
    /// playing clip. Does nothing without a clip; logs a warning when the source is not live.
    void Play();
    /// Holds the main clip and the one-shots where they are.
    void Pause();
    /// Continues after Pause.
    void UnPause();
    /// Ends the main clip and every one-shot (letting them fade out over `stopFadeTime`); the
    /// position returns to 0.
    void Stop();
    /// Whether the main clip is playing (started, neither paused nor stopped nor ended).
    bool IsPlaying() const { return playing_ && !paused_; }
    /// Whether Pause holds the source.
    bool IsPaused() const { return paused_; }
    /// Playback position of the main clip, seconds of clip time.
    float Time() const { return static_cast<float>(main_.time); }
    /// Moves the main clip's position (clamped to the clip's length).
    void SetTime(float seconds);
    /// Plays `oneShotClip` once on top of whatever plays, at `volumeScale` × `volume`, with the
    /// source's pitch as it is now (a later pitch change leaves it alone). Does nothing without a
    /// clip; logs a warning when the source is not live.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShotClip, float volumeScale = 1.0f);

    /// The main clip's voice while it plays or is paused, else nullptr.
    const AudioVoice* MainVoice() const { return playing_ ? &main_ : nullptr; }
    /// The one-shots still sounding, oldest first.
    const std::vector<AudioVoice>& OneShots() const { return oneShots_; }
    /// Advances play state by `deltaTime` seconds of game time (the audio world's step).
    void Advance(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<AudioSource>& type);

private:
    friend class AudioSystem;
    bool CanStart(const char* operation) const;

    AudioVoice main_;
    std::vector<AudioVoice> oneShots_;
    AudioSystem* audioSystem_ = nullptr;
    /// Its place in the audio system's list while live there (see AudioSystem::Add).
    int audioSlot_ = -1;
    bool playing_ = false;
    bool paused_ = false;
    /// SetTime ran while stopped: the next Play starts there.
    bool seeked_ = false;
};

} // namespace bl
