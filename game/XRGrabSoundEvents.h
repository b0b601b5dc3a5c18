#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/xr/XRGrabInteractable.h"

#include <memory>

namespace bl {

/// Gives a grabbable object its pick-up and put-down sounds: a one-shot on its audio source at
/// every grab and release, and at the first grab (held by nobody → held) and last release, with
/// an optional random pitch variation. The first-grab and last-release sounds can be limited to
/// once until re-armed. Selection only: collisions play nothing.
class XRGrabSoundEvents : public Component {
public:
    // References
    /// = none; the grab interactable on this object. Source of the selection events.
    Ref<XRGrabInteractable> grabInteractable;
    /// = none; the audio source on this object, else a new one. Plays every clip.
    Ref<AudioSource> audioSource;
    // Clips
    /// = none. Played at every grab.
    std::shared_ptr<const AudioClip> selectEnteredSound;
    /// = none. Played at every release.
    std::shared_ptr<const AudioClip> selectExitedSound;
    /// = none. Played when the object goes from held by nobody to held.
    std::shared_ptr<const AudioClip> firstSelectEnteredSound;
    /// = none. Played when the last holder lets go.
    std::shared_ptr<const AudioClip> lastSelectExitedSound;
    // Playback
    /// = 1, 0..1. Volume scale of every one-shot.
    float volume = 1.0f;
    /// = 0, 0..1. Largest random deviation from the base pitch, either way.
    float randomPitchVariance = 0.0f;
    /// = true. Fully positional when true, plain two-dimensional when false.
    bool spatialAudio = true;
    // One-Shot Event Behavior
    /// = true. The first-grab sound plays once until re-armed.
    bool firstSelectEnteredOnlyOnce = true;
    /// = true. The last-release sound plays once until re-armed.
    bool lastSelectExitedOnlyOnce = true;

    /// Listeners of the interactable's events (the event data is not used).
    void PlayOnSelectEntered(const SelectEnterEventArgs& args);
    void PlayOnSelectExited(const SelectExitEventArgs& args);
    void PlayOnFirstSelectEntered(const SelectEnterEventArgs& args);
    void PlayOnLastSelectExited(const SelectExitEventArgs& args);
    /// The same sounds for event hooks.
    void PlaySelectEnteredSound();
    void PlaySelectExitedSound();
    void PlayFirstSelectEnteredSound();
    void PlayLastSelectExitedSound();
    /// Re-arms both once-only sounds.
    void ResetOneShotState();
    void ResetFirstSelectEnteredState();
    void ResetLastSelectExitedState();

    /// Base pitch every one-shot returns to: the source's pitch at creation.
    float DefaultPitch() const { return defaultPitch_; }
    bool HasPlayedFirstSelectEntered() const { return hasPlayedFirstSelectEntered_; }
    bool HasPlayedLastSelectExited() const { return hasPlayedLastSelectExited_; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<XRGrabSoundEvents>& type);

private:
    void PlayClip(const std::shared_ptr<const AudioClip>& clip);
    float GetPitch() const;
    void ConfigureAudioSource();

    float defaultPitch_ = 1.0f;
    bool hasPlayedFirstSelectEntered_ = false;
    bool hasPlayedLastSelectExited_ = false;
};

} // namespace bl
