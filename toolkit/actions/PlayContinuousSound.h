#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"

namespace bl {

/// Plays one looping sound on its object's audio source. Scenes bind hooks to Play and Pause, or
/// let one owner at a time hold it (a tilt or velocity condition passes itself as the owner), so
/// that one condition keeps the sound until it lets go.
class PlayContinuousSound : public Component {
public:
    /// = none. "The sound that is played".
    std::shared_ptr<const AudioClip> sound;
    /// = false. "Controls if the sound plays on start".
    bool playOnStart = false;
    /// = 1, 0..1. "The volume of the sound"; given to the audio source once, on creation.
    float volume = 1.0f;

    /// Puts `sound` on the audio source and starts it.
    void Play();
    /// Takes the clip off the audio source and pauses it, so the next Play starts from the top.
    void Pause();
    /// Takes control for `owner` and plays, when nobody holds it; otherwise nothing.
    void PlayWithExclusivity(Component* owner);
    /// Lets go and pauses, when `owner` holds it; otherwise nothing.
    void StopWithExclusivity(Component* owner);
    /// Pause while the source plays, else Play.
    void TogglePlay();
    /// Play when true, else Pause.
    void SetPlay(bool playAudio);
    bool IsPlaying() const;
    /// The sound for the next Play.
    void SetClip(std::shared_ptr<const AudioClip> clip) { sound = std::move(clip); }
    /// The component holding exclusive control, or nullptr.
    Component* CurrentOwner() const { return currentOwner_.Get(); }

    void OnCreate() override;
    void OnStart() override;

    static void Reflect(TypeBuilder<PlayContinuousSound>& type);

private:
    /// SetClip for a hook: the clip of a sound file below the assets folder.
    void SetClipFromPath(std::string path);

    Ref<AudioSource> audioSource_;
    Ref<Component> currentOwner_;
};

} // namespace bl
