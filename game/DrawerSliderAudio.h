#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "toolkit/controls/XRSlider.h"

#include <memory>

namespace bl {

/// Gives a sliding drawer its sounds, from its slider's value alone (0 closed, 1 open): a short
/// sliding sound when the drawer starts to move, an "open" sound on reaching the open end and a
/// "close" sound on reaching the closed end. Each end sound plays once per arrival and re-arms
/// only after the drawer has moved clearly away from that end. Every sound is a one-shot at a
/// random pitch from a small range. Requires an XRSlider on the same object.
class DrawerSliderAudio : public Component {
public:
    // References
    /// = none; the XRSlider on this object at creation. The value source.
    Ref<XRSlider> slider;
    /// = none; found or added at creation. Plays the open and close sounds.
    Ref<AudioSource> oneShotSource;
    /// = none; found or added at creation, never the same as oneShotSource. Plays the sliding
    /// sound.
    Ref<AudioSource> movementLoopSource;
    // Clips
    /// = none. Reaching the open end (the close sound stands in when unset).
    std::shared_ptr<const AudioClip> openSound;
    /// = none. Reaching the closed end (the open sound stands in when unset).
    std::shared_ptr<const AudioClip> closeSound;
    /// = none. The sliding sound, once at the start of each movement.
    std::shared_ptr<const AudioClip> movementLoopSound;
    // Volumes
    /// = 1, 0..1. Volume of the open and close sounds.
    float oneShotVolume = 1.0f;
    /// = 0.7, 0..1. Volume of the sliding sound.
    float movementVolume = 0.7f;
    // Pitch
    /// = (1.03, 1.08). Pitch range of the open sound and of sliding towards open (either order).
    Vector2 openPitchRange{1.03f, 1.08f};
    /// = (0.92, 0.98). Pitch range of the close sound and of sliding towards closed.
    Vector2 closePitchRange{0.92f, 0.98f};
    // Thresholds
    /// = 0.02, 0..0.25. At or below this value the drawer counts as closed.
    float closedThreshold = 0.02f;
    /// = 0.08, 0..0.4. At or above this value the close sound re-arms.
    float closedResetThreshold = 0.08f;
    /// = 0.98, 0.75..1. At or above this value the drawer counts as open.
    float openThreshold = 0.98f;
    /// = 0.92, 0.6..1. At or below this value the open sound re-arms.
    float openResetThreshold = 0.92f;
    // Movement Detection
    /// = 0.0005, at least 0.00001. A per-frame change above this counts as movement.
    float movementValueDelta = 0.0005f;
    /// = 0.05, seconds, at least 0. Stillness after which the next movement is a new start.
    float stopLoopDelay = 0.05f;

    /// The open sound has played for the current stay at the open end.
    bool OpenLatched() const { return openLatched_; }
    /// The close sound has played for the current stay at the closed end.
    bool ClosedLatched() const { return closedLatched_; }
    /// A movement is in progress (its sliding sound has played).
    bool WasMoving() const { return wasMoving_; }

    void OnCreate() override;
    void OnUpdate(const Clock& clock) override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<DrawerSliderAudio>& type);

private:
    void EnsureAudioSources();
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, const Vector2& pitchRange);
    void PlayMovementStart(float signedDelta);
    static void ConfigureOneShotSource(AudioSource& source);
    static void ConfigureMovementSource(AudioSource& source);
    float GetRandomPitch(const Vector2& pitchRange);

    float lastValue_ = 0.0f;
    float lastMovementTime_ = 0.0f;
    bool initialized_ = false;
    bool wasMoving_ = false;
    bool openLatched_ = false;
    bool closedLatched_ = false;
};

} // namespace bl
