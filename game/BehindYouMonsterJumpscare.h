#pragma once
#include "engine/core/AnimationCurve.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioReverbFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

class Camera;
class CeilingMonsterJumpscare;
class Collider;
class Renderer;
class UVFlashlight;

/// The second scare. It stays locked until the ceiling monster has finished. Then a hidden UV
/// mark waits for the torch; once lit, a note slides out of its hiding place with a sliding
/// sound. When the player turns away from the note, the monster stands at its spawn pose behind
/// them; as soon as the player looks at it a stinger sounds, it plays its jumpscare and then its
/// jump animation, and lunges at the player and on past them, pitching over, and vanishes on
/// arrival. Its end (Finished) is what the third scare waits for.
///
/// The component may sit on the monster itself or on a separate controller object; the monster
/// hierarchy is monsterRoot. Scripted placement and the lunge move the movement root, so that an
/// animator on the monster root keeps animating underneath.
class BehindYouMonsterJumpscare : public Component {
public:
    /// The encounter's states, in the order it walks through them.
    enum class SequenceState {
        /// Waiting for the ceiling monster to finish.
        LockedByFirstJumpscare = 0,
        /// Waiting for the torch to light the note's mark.
        WaitingForUvReveal = 1,
        /// The note-slide sequence runs.
        SlidingNote = 2,
        /// Waiting for the player to turn away from the note.
        WaitingForTurnAround = 3,
        /// Monster shown, waiting for the player's look.
        WaitingForMonsterLook = 4,
        /// The attack sequence runs its delays.
        PlayingPreJumpAnimation = 5,
        /// The monster flies towards its jump destination.
        Lunging = 6,
        /// Done until the next reset.
        Finished = 7,
    };

    // Dependencies
    /// = none: unlocked from the start. The scare that must finish first.
    Ref<CeilingMonsterJumpscare> firstJumpscare;
    /// = none: the main camera's transform. The player's head.
    Ref<Transform> playerView;
    /// = none: the first torch in the scene. Measures the note's mark.
    Ref<UVFlashlight> uvFlashlight;

    // UV Trigger
    /// = none. The note's hidden mark; without it the note never slides.
    Ref<Transform> uvRevealPoint;
    /// = 0.2, 0..1. Beam strength at which the mark counts as lit.
    float uvRevealThreshold = 0.2f;

    // Note Reveal
    /// = none. The note that slides.
    Ref<Transform> noteRoot;
    /// = none: the note root's object. Activated and deactivated to show and hide the note.
    Ref<GameObject> noteVisualRoot;
    /// = none. World pose of the hidden note.
    Ref<Transform> noteHiddenPose;
    /// = none. World pose of the revealed note; also the point the player turns away from.
    Ref<Transform> noteRevealedPose;
    /// = 0.75, seconds, at least 0.01. Duration of the slide.
    float noteSlideDuration = 0.75f;
    /// = ease in and out (3t² − 2t³). Fraction of the slide reached at each fraction of the
    /// duration.
    AnimationCurve noteSlideCurve = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    /// = true. The note disappears when the monster shows up.
    bool hideNoteWhenMonsterAppears = true;

    // Note Audio
    /// = none: the source on the note root's object, else one added there. Plays the slide.
    Ref<AudioSource> noteSlideAudioSource;
    /// = none. Slide sound.
    std::shared_ptr<const AudioClip> noteSlideSound;
    /// = 1, 0..1. Volume scale of the slide sound.
    float noteSlideVolume = 1.0f;

    // Turn Around Detection
    /// = 120, degrees, 1..180. Smallest angle between the view direction and the note.
    float turnAroundAngle = 120.0f;
    /// = 0.08, seconds, at least 0. How long the turn must last.
    float turnAroundHoldTime = 0.08f;

    // Monster
    /// = none: the own transform. The monster hierarchy.
    Ref<Transform> monsterRoot;
    /// = none: the monster root's object. Activated and deactivated with the monster (never when
    /// it is the own object).
    Ref<GameObject> monsterVisualRoot;
    /// = none: the first animator on the monster root or its active descendants. Receives the
    /// triggers.
    Ref<Animator> monsterAnimator;
    /// = none. The point looked at and the stinger's origin.
    Ref<Transform> monsterFocusPoint;
    /// = empty: every renderer under the monster root. Toggled with the monster.
    std::vector<Ref<Renderer>> monsterRenderers;
    /// = empty: every collider under the monster root. Toggled with the monster; the monster's
    /// own colliders in the line-of-sight test.
    std::vector<Ref<Collider>> monsterColliders;

    // Monster Look Trigger
    /// = 18, degrees, 1..180. Largest view angle of the look.
    float monsterLookTriggerAngle = 18.0f;
    /// = 12, metres, at least 0.1. Farthest distance of the look.
    float monsterLookTriggerDistance = 12.0f;
    /// = 0.06, seconds, at least 0. How long the look must last.
    float monsterLookHoldTime = 0.06f;
    /// = true. The look needs an unblocked line.
    bool requireLineOfSight = true;
    /// = all layers. Layers that can block the line.
    LayerMask occlusionMask = AllLayers;

    // Monster Audio
    /// = none: the first source under the own object outside the monster, else a created child
    /// "<name>_JumpscareAudio". Plays the stinger; never one on the monster, which vanishes.
    Ref<AudioSource> jumpscareAudioSource;
    /// = none: found or added on the stinger source's object.
    Ref<AudioReverbFilter> jumpscareReverbFilter;
    /// = none. The stinger.
    std::shared_ptr<const AudioClip> jumpscareSound;
    /// = 1, 0..1. Volume scale of the stinger.
    float jumpscareVolume = 1.0f;
    /// = Off. Preset of the stinger's reverb.
    AudioReverbPreset jumpscareReverbPreset = AudioReverbPreset::Off;

    // Monster Animation
    /// = empty. Trigger fired when the monster shows up (none by default).
    std::string appearTriggerName;
    /// = "Jumpscare". Trigger fired when the attack starts.
    std::string jumpscareTriggerName = "Jumpscare";
    /// = "Jump". Trigger fired after the pre-jump delay.
    std::string jumpTriggerName = "Jump";
    /// = 0.45, seconds, at least 0. Wait between the two triggers.
    float preJumpDelay = 0.45f;

    // Jump Movement
    /// = 0.15, seconds, at least 0. Wait between the jump trigger and the start of the motion.
    float jumpMovementDelay = 0.15f;
    /// = 8, metres per second, at least 0.01. Lunge speed.
    float jumpMoveSpeed = 8.0f;
    /// = 2.5, metres, at least 0.1. How far beyond the player's head the lunge ends.
    float jumpPastPlayerDistance = 2.5f;
    /// = true. The lunge stays at the monster's own height (plus the offset).
    bool preserveMonsterHeightDuringJump = true;
    /// = 0, metres. Height offset of the aim point.
    float jumpAimHeightOffset = 0.0f;
    /// = 12, at least 0.01. Fraction per second of the remaining turn during the lunge.
    float turnSpeed = 12.0f;
    /// = 0.12, metres, at least 0.01. Distance at which the destination counts as reached.
    float jumpReachDistance = 0.12f;
    /// = true. Pitch the monster about its own x axis during the lunge.
    bool rotateOnJumpXAxis = true;
    /// = -90, degrees. Pitch reached at the end of the lunge.
    float jumpXAxisRotationDegrees = -90.0f;
    /// = ease in and out (3t² − 2t³). Fraction of the pitch at each fraction of the distance
    /// travelled.
    AnimationCurve jumpXAxisRotationCurve = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);

    /// True only in Finished; read every frame by the scare that waits for this one.
    bool HasFinished() const { return state == SequenceState::Finished; }
    /// Returns to LockedByFirstJumpscare, or WaitingForUvReveal when the first scare is finished
    /// or absent: sequences stopped, monster hidden at its spawn pose, note hidden at its hidden
    /// pose, sounds stopped. Runs at every enable; for event hooks.
    void ResetSequence();
    /// Whether any present renderer of monsterRenderers is enabled; with none listed, whether the
    /// monster visual root is active in the hierarchy (false without one).
    bool IsMonsterVisible() const;

    /// The current state.
    SequenceState CurrentState() const { return state; }
    /// Continuous time the player has been turned away from the note, seconds.
    float TurnAroundTimer() const { return turnAroundTimer; }
    /// Continuous time the player has looked at the shown monster, seconds.
    float MonsterLookTimer() const { return monsterLookTimer; }
    /// The note slide has started since the reset.
    bool NoteRevealTriggered() const { return noteRevealTriggered; }
    /// The transform that scripted placement and the lunge move: the created movement root, or
    /// the monster root itself (none without a monster root).
    Transform* MovementRoot() const;
    /// Whether a "_MovementRoot" parent was created for an animator on the monster root.
    bool CreatedRuntimeMovementRoot() const { return createdRuntimeMovementRoot; }
    /// Where and how the monster shows up: the movement root's world pose at creation.
    const Vector3& MonsterSpawnPosition() const { return monsterSpawnPosition; }
    const Quaternion& MonsterSpawnRotation() const { return monsterSpawnRotation; }
    /// The lunge as planned: start, end and the distance between them (zero before planning).
    const Vector3& JumpStartPosition() const { return jumpStartPosition; }
    const Vector3& JumpDestination() const { return jumpDestination; }
    float JumpTravelDistance() const { return jumpTravelDistance; }
    /// The camera on the player view's object, if any.
    Camera* PlayerCamera() const;

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<BehindYouMonsterJumpscare>& type);

protected:
    /// = LockedByFirstJumpscare. Current state.
    SequenceState state = SequenceState::LockedByFirstJumpscare;

private:
    void ResolveReferences();
    void CacheInitialMonsterPose();
    void EnsureJumpscareAudioSource();
    void EnsureJumpscareReverb();
    void EnsureNoteSlideAudioSource();
    void UpdateFirstJumpscareGate();
    void UpdateUvRevealGate();
    Sequence RevealNoteSequence();
    void UpdateTurnAroundGate();
    Vector3 GetTurnAroundReferencePoint() const;
    void RevealMonsterAfterTurnAround();
    void UpdateMonsterLookGate();
    Sequence JumpscareAttackSequence();
    void BuildJumpDestination();
    void UpdateLunge();
    void FinishSequence();
    void PlayJumpscareSound();
    void PlayNoteSlideSound();
    void RestoreMonsterToSpawnPose();
    void HideNote();
    void ApplyNotePose(const Transform* pose);
    void SetNoteVisible(bool visible);

    void ResolvePlayerViewIfNeeded();
    bool CanPlayerSeeMonster() const;
    Vector3 GetMonsterFocusPoint() const;
    bool IsMonsterCollider(const Collider* hitCollider) const;
    void CacheMonsterHideTargets();
    void SetMonsterVisible(bool visible);
    void EnsureMonsterMovementRoot();
    Transform* GetMovementRoot() const;
    bool HasAnimatorParameter(std::string_view parameterName,
                              AnimatorControllerParameterType parameterType) const;

    Ref<Camera> playerCamera;
    Ref<Transform> monsterMovementRoot;
    Vector3 monsterSpawnPosition{0.0f};
    Quaternion monsterSpawnRotation = math::Identity();
    float turnAroundTimer = 0.0f;
    float monsterLookTimer = 0.0f;
    bool firstScareUnlocked = false;
    bool noteRevealTriggered = false;
    bool warnedAboutSelfVisualRoot = false;
    bool warnedAboutSelfNoteVisualRoot = false;
    bool warnedAboutMonsterBoundJumpscareSource = false;
    bool createdRuntimeMovementRoot = false;
    Vector3 jumpStartPosition{0.0f};
    Vector3 jumpDestination{0.0f};
    float jumpTravelDistance = 0.0f;
};

} // namespace bl
