#pragma once
#include "engine/assembly/ViewFadeOverlay.h"
#include "engine/core/AnimationCurve.h"
#include "engine/animation/AnimatorControllerParameter.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace bl {

class Animator;
class Camera;
class Material;
class MeshRenderer;
class SocketDoorLock;

/// The ending of the gameplay scene. Once the door lock opens, a suspense sound plays; after a
/// pause a character breathes, screams, gets its dragged animation and is pulled away from the
/// player; after a further pause the view fades to a solid colour through a quad held just in
/// front of the player's eyes, an ending logo and sound appear, and after a last pause the menu
/// scene is loaded. Runs once per enable cycle; at most one per object.
class DoorUnlockStorySequence : public Component {
public:
    /// The steps of the ending, stored as an int.
    enum class SequenceState {
        WaitingForUnlock = 0,
        WaitingForVoiceline = 1,
        PlayingVoiceline = 2,
        DraggingAway = 3,
        ShowingEnding = 4,
        Finished = 5,
    };

    // Dependencies
    /// = none: the first SocketDoorLock on an active object. Its opening starts the ending.
    Ref<SocketDoorLock> doorLock;
    /// = none: the main camera's transform. The player's head: the overlay hangs in front of it
    /// and the drag runs away from it.
    Ref<Transform> playerView;
    /// = none: characterAnimator's transform. The character that is dragged away.
    Ref<Transform> characterRoot;
    /// = none: the first animator on characterRoot or its active descendants. Gets the dragged
    /// trigger.
    Ref<Animator> characterAnimator;

    // Suspense Audio
    /// = none: the source on this object, else a created child "SuspenseAudio".
    Ref<AudioSource> suspenseAudioSource;
    /// = none. Played the moment the ending starts.
    std::shared_ptr<const AudioClip> suspenseSound;
    /// = 1, 0..1. One-shot volume.
    float suspenseVolume = 1.0f;
    /// = true. Heard the same everywhere (spatial blend 0), else placed at the source (1).
    bool suspenseIs2D = true;

    // Voicelines
    /// = none: the source on the character's object, else a created child "CharacterVoiceAudio".
    Ref<AudioSource> voiceAudioSource;
    /// = none. Played first; the ending waits for its full length.
    std::shared_ptr<const AudioClip> breathingVoiceline;
    /// = 3, seconds, at least 0. Pause between the unlock and the breathing.
    float voicelineDelayAfterUnlock = 3.0f;
    /// = 1, 0..1. One-shot volume.
    float breathingVoicelineVolume = 1.0f;
    /// = none. Played with the dragged trigger.
    std::shared_ptr<const AudioClip> screamVoiceline;
    /// = 1, 0..1. One-shot volume.
    float screamVoicelineVolume = 1.0f;

    // Animation
    /// = "Dragged". Trigger fired on characterAnimator.
    std::string draggedTriggerName = "Dragged";
    /// = 0, seconds, at least 0. Pause between the scream and the start of the movement.
    float dragMovementLeadIn = 0.0f;

    // Dragged Movement
    /// = 3, metres, at least 0.05. How far the character is moved.
    float dragDistance = 3.0f;
    /// = 1.75, metres per second, at least 0.05. Average speed; sets the movement's duration.
    float dragMoveSpeed = 1.75f;
    /// = ease in and out (3t² − 2t³). Progress along the path over normalised time.
    AnimationCurve dragMoveCurve = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    /// = true. The destination keeps the character's starting height.
    bool keepCharacterHeight = true;
    /// = 0.05, metres, at least 0.01. Closer than this to the destination ends the movement.
    float dragReachDistance = 0.05f;
    /// = false. Turn the character to face its direction of travel while it moves.
    bool rotateTowardsDragDirection = false;
    /// = 8, per second, at least 0.01. Rate of that turn.
    float dragTurnSpeed = 8.0f;

    // Ending Screen
    /// = 2, seconds, at least 0. Pause between the end of the movement and the fade.
    float delayAfterDragBeforeFade = 2.0f;
    /// = 1, seconds, at least 0.01. Length of the fade.
    float endingFadeDuration = 1.0f;
    /// = opaque black. Overlay colour; its own alpha is not used.
    Color endingFadeColor{0.0f, 0.0f, 0.0f, 1.0f};
    /// = none. Shown when the fade is complete.
    Ref<GameObject> endingLogoRoot;
    /// = none: the source on this object, else a created child "EndingAudio".
    Ref<AudioSource> endingAudioSource;
    /// = none. Played with the logo.
    std::shared_ptr<const AudioClip> endingSound;
    /// = 1, 0..1. One-shot volume.
    float endingSoundVolume = 1.0f;
    /// = true. Heard the same everywhere (spatial blend 0), else placed at the source (1).
    bool endingSoundIs2D = true;
    /// = 5, seconds, at least 0. How long the logo stays before the menu scene loads.
    float endingScreenDuration = 5.0f;
    /// = true. Load the menu scene at the end.
    bool loadMainMenuAfterEnding = true;
    /// = "MainMenu". Scene loaded at the end.
    std::string mainMenuSceneName = "MainMenu";
    /// = 0.06, metres, at least 0.02. Distance of the overlay quad in front of the view.
    float endingOverlayDistance = 0.06f;
    /// = 0.15, fraction, at least 0. Extra size of the quad beyond the view at that distance.
    float endingOverlayPadding = 0.15f;

    /// Back to WaitingForUnlock: the sequence stopped, the character at its start pose, the
    /// sounds silenced, the logo hidden and the overlay clear. Enabling the component does the
    /// same. The character's animator is not reset.
    void ResetSequence();

    SequenceState State() const { return state; }
    /// What the drag moves: characterRoot, or a parent created for it; nullptr for none.
    Transform* MovementRoot() const { return movementRoot.Get(); }
    /// The camera on the player view, if any.
    Camera* PlayerCamera() const { return playerCamera.Get(); }
    /// The overlay quad, its renderer and material, once built.
    GameObject* EndingOverlayObject() const { return endingOverlay.Object(); }
    MeshRenderer* EndingOverlayRenderer() const { return endingOverlay.Renderer(); }
    Material* EndingOverlayMaterial() const { return endingOverlay.OverlayMaterial(); }
    /// Current overlay opacity, 0..1.
    float EndingOverlayAlpha() const { return endingOverlayAlpha; }

    /// After tuning values were edited: raises them to their minimums and refreshes the overlay
    /// colour with endingFadeColor and the current alpha.
    void OnValidate();

    /// The audio source on `parent`'s object, else a new child `childName` of `parent` (identity
    /// local pose) carrying a new one; nullptr without a parent.
    static AudioSource* CreateOrReuseAudioSource(const std::string& childName, Transform* parent);
    /// The ending's sound settings: no play on activation, no loop, the given spatial blend, no
    /// Doppler, heard from 0.1 m to 12 m with logarithmic roll-off.
    static void ConfigureAudioSource(AudioSource* source, float spatialBlend);
    /// Plays `clip` once on `source` at `volume`; nothing unless both are set.
    static void PlayClip(AudioSource* source, const std::shared_ptr<const AudioClip>& clip, float volume);
    /// Stops `source` when it is sounding (its clip or a one-shot).
    static void StopAudio(AudioSource* source);
    /// Whether `animator` has a parameter of exactly this kind and name; false without an
    /// animator or for a blank name.
    static bool HasAnimatorParameter(const Animator* animator, std::string_view parameterName,
                                     AnimatorControllerParameterType parameterType);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<DoorUnlockStorySequence>& type);

private:
    void ResolveReferences();
    void ResolvePlayerViewIfNeeded();
    void EnsureMovementRoot();
    void CacheStartPose();
    void RestoreStartPose();
    void EnsureAudioSources();
    void EnsureEndingOverlay();
    void UpdateEndingOverlayPlacement();
    Sequence FadeEndingOverlay(float targetAlpha, float duration);
    void ApplyEndingOverlayAlpha(float alpha);
    void SetEndingLogoVisible(bool visible);
    void StartSequence();
    Sequence RunSequence();
    void TriggerDraggedAnimation();
    Sequence DragAwayFromPlayer();
    void TryLoadMainMenuScene();
    void StopRunningSequence();

    SequenceState state = SequenceState::WaitingForUnlock;
    SequenceHandle sequenceRoutine;
    Ref<Transform> movementRoot;
    bool createdRuntimeMovementRoot = false;
    Vector3 startPosition{0.0f};
    Quaternion startRotation = math::Identity();
    Ref<Camera> playerCamera;
    ViewFadeOverlay endingOverlay;
    float endingOverlayAlpha = 0.0f;
};

} // namespace bl
