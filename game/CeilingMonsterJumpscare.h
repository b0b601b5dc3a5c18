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
#include <vector>

namespace bl {

class Camera;
class Collider;
class Renderer;
class UVFlashlight;

/// The first scare. A monster clings to the ceiling, invisible; while the UV torch lights its
/// hidden mark it shows (a stinger sounds and an optional object switches on at the first
/// reveal). When the player looks at it for a moment its head twists a full turn with a bone
/// crack, and it crawls away along its waypoints to a point behind the player, with footsteps,
/// vanishing once the player no longer sees it, at the end of the path or after a time limit.
/// Its end (Finished) unlocks the second scare. The component sits on the monster's own object
/// and moves that object.
class CeilingMonsterJumpscare : public Component {
public:
    /// The encounter's states, in the order it walks through them.
    enum class JumpscareState {
        /// Hidden or revealed by the UV light, waiting for the player's look.
        WaitingForLook = 0,
        /// The head-spin sequence runs.
        SpinningHead = 1,
        /// Crawling along the escape path.
        CrawlingAway = 2,
        /// Hidden for good until the next reset.
        Finished = 3,
    };

    // References
    /// = none: the main camera's transform. The player's head.
    Ref<Transform> playerView;
    /// = none: the first animator on the own object or its active descendants. Drives the crawl.
    Ref<Animator> animator;
    /// = none: the animator's humanoid head bone. Turned by the head spin; the focus point.
    Ref<Transform> headBone;
    /// = none: the source on the own object, else one added there. Plays the bone crack.
    Ref<AudioSource> audioSource;
    /// = none: found or added on the bone-crack source's object.
    Ref<AudioReverbFilter> boneCrackReverbFilter;
    /// = none: a created 2D child "<name>_UvRevealAudio". Plays the UV stinger.
    Ref<AudioSource> uvRevealAudioSource;
    /// = none: found or added on the stinger source's object.
    Ref<AudioReverbFilter> uvRevealReverbFilter;
    /// = none: a created child "<name>_FootstepAudio". Plays the footsteps.
    Ref<AudioSource> footstepAudioSource;
    /// = none: found or added on the footstep source's object.
    Ref<AudioReverbFilter> footstepReverbFilter;
    /// = none: the first torch in the scene. Measures the mark's lighting.
    Ref<UVFlashlight> uvFlashlight;
    /// = none. The hidden mark; without it the focus point is measured.
    Ref<Transform> uvRevealPoint;
    /// = none. Activated and deactivated with the monster (never when it is the own object).
    Ref<GameObject> visualRoot;
    /// = empty: every renderer under the own object. Toggled with the monster.
    std::vector<Ref<Renderer>> renderersToHide;
    /// = empty: every collider under the own object. Toggled with the monster.
    std::vector<Ref<Collider>> collidersToDisable;

    // UV Reveal
    /// = true. The monster stays hidden until lit.
    bool requireUvRevealBeforeTrigger = true;
    /// = 0.2, 0..1. Beam strength at which the mark counts as lit.
    float uvRevealThreshold = 0.2f;
    /// = true. Hidden again whenever the strength falls below the threshold before the look.
    bool hideAgainWhenUvLeaves = true;
    /// = none. Stinger played once at the first reveal.
    std::shared_ptr<const AudioClip> uvRevealSound;
    /// = none. Activated at the first reveal, deactivated at every reset.
    Ref<GameObject> revealActivatedObject;
    /// = 1, 0..1. Volume scale of the stinger.
    float uvRevealVolume = 1.0f;
    /// = Cave. Preset of the stinger's reverb.
    AudioReverbPreset uvRevealReverbPreset = AudioReverbPreset::Cave;

    // Look Trigger
    /// = 12, metres, at least 0.1. Farthest distance of the look.
    float triggerDistance = 12.0f;
    /// = 18, degrees, 1..180. Largest angle between the view direction and the monster.
    float triggerViewAngle = 18.0f;
    /// = 0.08, seconds, at least 0. How long the look must last.
    float lookHoldTime = 0.08f;
    /// = true. The look needs an unblocked line.
    bool requireLineOfSight = true;
    /// = all layers. Layers that can block the line.
    LayerMask occlusionMask = AllLayers;

    // Head Spin
    /// = none. Played when the spin starts.
    std::shared_ptr<const AudioClip> boneCrackSound;
    /// = (0, 1, 0). Axis of the spin in the head bone's local space.
    Vector3 headSpinLocalAxis{0.0f, 1.0f, 0.0f};
    /// = 360, degrees. Total spin.
    float headSpinDegrees = 360.0f;
    /// = 0.75, seconds, at least 0.01. Duration of the spin.
    float headSpinDuration = 0.75f;
    /// = ease in and out (3t² − 2t³). Fraction of the spin reached at each fraction of the
    /// duration.
    AnimationCurve headSpinCurve = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    /// = 1, 0..1. Volume scale of the bone crack.
    float boneCrackVolume = 1.0f;
    /// = Off. Preset of the bone crack's reverb.
    AudioReverbPreset boneCrackReverbPreset = AudioReverbPreset::Off;

    // Crawl Animation
    /// = "Crawl". Trigger fired when the crawl begins.
    std::string crawlTriggerName = "Crawl";
    /// = empty. Float parameter that receives the crawl speed; when blank or missing, the
    /// animator's playback speed is set instead.
    std::string crawlSpeedFloatName;
    /// = 1. Value of that parameter, or the playback speed, during the crawl.
    float crawlAnimationSpeed = 1.0f;

    // Escape Footsteps
    /// = none. Footstep loop or step sound.
    std::shared_ptr<const AudioClip> footstepSound;
    /// = 1, 0..1. Footstep volume.
    float footstepVolume = 1.0f;
    /// = Off. Preset of the footsteps' reverb.
    AudioReverbPreset footstepReverbPreset = AudioReverbPreset::Off;
    /// = true. Loop the clip, or repeat it as single steps.
    bool loopFootsteps = true;
    /// = 0.35, seconds, at least 0.01. Interval of single steps.
    float footstepRepeatInterval = 0.35f;

    // Escape Path
    /// = none. Points crawled through, in order.
    std::vector<Ref<Transform>> escapeWaypoints;
    /// = true. Adds a last point behind the player.
    bool appendDynamicBehindPlayerTarget = true;
    /// = 2.5, metres, at least 0.1. How far behind the player's head that point lies.
    float behindPlayerDistance = 2.5f;
    /// = 0, metres. Sideways shift of that point along the view's right.
    float sideOffset = 0.0f;
    /// = 0, metres. Height shift of that point.
    float heightOffset = 0.0f;
    /// = true. That point keeps the monster's own height (plus the offset), not the head's.
    bool preserveCurrentHeight = true;
    /// = 5, metres per second, at least 0.01. Crawl speed.
    float crawlMoveSpeed = 5.0f;
    /// = 10, at least 0.01. Fraction per second of the remaining turn.
    float turnSpeed = 10.0f;
    /// = 0.12, metres, at least 0.01. Distance at which a point counts as reached.
    float waypointReachDistance = 0.12f;

    // Disappear Rules
    /// = true. Vanish once the player no longer sees the monster.
    bool disappearWhenOutOfSight = true;
    /// = 70, degrees, 1..180. View angle of that test.
    float escapeVisibleAngle = 70.0f;
    /// = 0.35, seconds, at least 0. No out-of-sight vanishing before this crawl time.
    float minimumCrawlTimeBeforeDisappear = 0.35f;
    /// = 4, seconds, at least 0. Vanish at this crawl time at the latest; 0 or less: never forced.
    float forcedDisappearAfter = 4.0f;

    /// The state is Finished; read every frame by the second scare while it waits.
    bool HasFinished() const { return state == JumpscareState::Finished; }
    /// The reset that every enable runs: WaitingForLook, timers and path cleared, head pose and
    /// animator speed restored, footsteps stopped, the reveal object off, the monster hidden
    /// while the UV reveal is required; it stays where it is. Also stops a running head spin,
    /// whose end would otherwise begin a crawl. For event hooks; nothing in the game calls it.
    void ResetJumpscare();

    /// The current state.
    JumpscareState State() const { return state; }
    /// Whether the monster is shown (as the last show or hide left it).
    bool IsMonsterVisible() const { return isMonsterVisible; }
    /// Continuous look time, seconds.
    float LookTimer() const { return lookTimer; }
    /// Time since the crawl began, seconds.
    float CrawlTimer() const { return crawlTimer; }
    /// The escape path built when the crawl began, and the index of its next point.
    const std::vector<Vector3>& RuntimePath() const { return runtimePath; }
    /// Index into RuntimePath of the point crawled towards.
    int PathIndex() const { return pathIndex; }
    /// Spin angle applied after each frame's animation, degrees.
    float CurrentHeadSpinAngle() const { return currentHeadSpinAngle; }
    /// Whether the spin is turning the head bone now.
    bool HeadSpinOverrideActive() const { return headSpinOverrideActive; }
    /// The mark has been lit since the reset.
    bool UvRevealUnlocked() const { return uvRevealUnlocked; }
    /// The camera on the player view's object, if any.
    Camera* PlayerCamera() const { return playerCamera.Get(); }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate(const Clock& clock) override;
    void OnLateUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<CeilingMonsterJumpscare>& type);

private:
    void ResolveReferences();
    void ResetState();
    void UpdateUvRevealGate();
    void OnUvRevealDiscovered();
    void UpdateLookTrigger();
    void StartJumpscare();
    Sequence HeadSpinSequence();
    void BeginCrawl();
    void BuildEscapePath();
    Vector3 GetBehindPlayerTarget() const;
    void UpdateCrawl();
    void MoveTowards(const Vector3& destination);
    void StartFootsteps();
    void UpdateFootsteps();
    void StopFootsteps();
    void HideMonsterAndFinish();

    void ResolvePlayerViewIfNeeded();
    bool CanPlayerSeeMonster(float maxViewAngle, float maxDistance) const;
    Vector3 GetFocusPoint() const;
    bool IsPartOfMonster(const Collider* hitCollider) const;
    void CacheHideTargets();
    void SetMonsterVisible(bool visible);
    bool HasAnimatorParameter(std::string_view parameterName, AnimatorControllerParameterType parameterType) const;
    void EnsureAudioSource();
    void EnsureUvRevealAudioSource();
    void EnsureFootstepAudioSource();
    AudioSource* CreateChildAudioSource(const std::string& childSuffix);
    void EnsureBoneCrackReverb();
    void EnsureUvRevealReverb();
    void EnsureFootstepReverb();

    Ref<Camera> playerCamera;
    /// Every collider under the own object; the monster's own in the line-of-sight test.
    std::vector<Ref<Collider>> monsterColliders;
    Quaternion initialHeadLocalRotation = math::Identity();
    Quaternion headSpinBaseLocalRotation = math::Identity();
    JumpscareState state = JumpscareState::WaitingForLook;
    SequenceHandle headSpinRoutine;
    std::vector<Vector3> runtimePath;
    float lookTimer = 0.0f;
    float crawlTimer = 0.0f;
    int pathIndex = 0;
    float originalAnimatorSpeed = 1.0f;
    float currentHeadSpinAngle = 0.0f;
    bool headSpinOverrideActive = false;
    bool isMonsterVisible = false;
    bool uvRevealUnlocked = false;
    bool uvRevealEffectsTriggered = false;
    float nextFootstepTime = 0.0f;
    bool warnedAboutSelfVisualRoot = false;
    bool warnedAboutSharedUvRevealSource = false;
    bool warnedAboutSharedFootstepSource = false;
};

} // namespace bl
