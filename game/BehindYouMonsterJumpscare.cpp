/*
 * Runs one scripted scare as a state machine: after an earlier scare has finished, ultraviolet
 * light on a mark slides out a note, turning away from the note makes a monster appear, and
 * looking at the monster sets off a lunge through the player. OnUpdate polls the gate of the
 * current state and moves the lunge, while two coroutines carry the timed steps, the note slide
 * and the attack animations; both sides hand over by writing `state`. OnCreate must come first,
 * since it fills missing references, settles which transform scripted motion may move and records
 * the spawn pose. ResetSequence then returns everything to that start, on each enable or on
 * request.
 */
#include "game/BehindYouMonsterJumpscare.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/CeilingMonsterJumpscare.h"
#include "game/EncounterSupport.h"
#include "game/UVFlashlight.h"

#include <cmath>
#include <limits>

namespace bl {

namespace {
// Prefixes the log messages of this component.
constexpr const char* ClassName = "BehindYouMonsterJumpscare";
// The smallest float above zero, so a squared length that fails a `<=` test against it is
// certainly not zero. It rejects only degenerate vectors and angles, not merely short ones.
constexpr float SmallestPositive = std::numeric_limits<float>::denorm_min();
// The stinger is placed at the monster's face when it plays.
constexpr EncounterSupport::SourceSettings StingerSettings{.spatialBlend = 1.0f,
                                                           .dopplerLevel = 0.0f,
                                                           .minDistance = 0.2f,
                                                           .maxDistance = 12.0f,
                                                           .rolloffMode = AudioRolloffMode::Logarithmic};
// The slide is a small sound at the note.
constexpr EncounterSupport::SourceSettings NoteSlideSettings{.spatialBlend = 1.0f,
                                                             .dopplerLevel = 0.0f,
                                                             .minDistance = 0.1f,
                                                             .maxDistance = 10.0f,
                                                             .rolloffMode = AudioRolloffMode::Logarithmic};

// Limits the input to 0..1, so a time that has run past the end reads the curve's last value. The
// result is not limited here: a curve may overshoot, and a caller that can't use that clamps it
// again.
float Evaluate(const AnimationCurve& curve, float t) {
    return curve.Evaluate(math::Clamp01(t));
}

// A one-shot sounding counts as playing too: a reset must silence a stinger that is still ringing.
void StopIfSounding(AudioSource* source) {
    if (source && (source->IsPlaying() || !source->OneShots().empty()))
        source->Stop();
}
} // namespace

// ---- lifecycle ----

void BehindYouMonsterJumpscare::OnCreate() {
    // The order matters: the movement root depends on the monster root and animator found here,
    // the spawn pose is read from the movement root, and the reverb needs the audio source to
    // exist.
    ResolveReferences();
    EnsureMonsterMovementRoot();
    CacheMonsterHideTargets();
    CacheInitialMonsterPose();
    EnsureJumpscareAudioSource();
    EnsureJumpscareReverb();
    EnsureNoteSlideAudioSource();
    // Root motion is only reported, not switched off, so the animator keeps the setting it was
    // given.
    if (const Animator* animator = monsterAnimator.Get(); animator && animator->applyRootMotion)
        Log::Warning(
            EncounterSupport::MessagePrefix(ClassName, *this) +
                " found Apply Root Motion enabled on its Animator. In-place Jumpscare and Jump clips let "
                "the script control the timing and the jump distance.",
            this);
}

// Enabling restarts the whole encounter, even one that was halfway through or finished.
void BehindYouMonsterJumpscare::OnEnable() {
    ResetSequence();
}

// Brings back the start state from any point of the encounter. It is also registered as an
// operation, so it can't assume that it runs during an enable.
void BehindYouMonsterJumpscare::ResetSequence() {
    // Stopped first, because a suspended note slide or attack would otherwise resume later and
    // overwrite the pose and `state` set below.
    StopAllSequences();
    ResolveReferences();
    EnsureMonsterMovementRoot();
    const CeilingMonsterJumpscare* first = firstJumpscare.Get();
    // With no earlier scare assigned there is nothing to wait for, so the encounter starts
    // unlocked.
    firstScareUnlocked = !first || first->HasFinished();
    noteRevealTriggered = false;
    turnAroundTimer = 0.0f;
    monsterLookTimer = 0.0f;
    jumpStartPosition = Vector3(0.0f);
    jumpDestination = Vector3(0.0f);
    jumpTravelDistance = 0.0f;
    // The monster goes back to its spawn pose after EnsureMonsterMovementRoot, so the transform
    // written is the one the lunge moved.
    RestoreMonsterToSpawnPose();
    SetMonsterVisible(false);
    HideNote();
    StopIfSounding(jumpscareAudioSource.Get());
    StopIfSounding(noteSlideAudioSource.Get());
    // Written last. An unlocked encounter skips the locked state and waits for the light at once.
    state = firstScareUnlocked ? SequenceState::WaitingForUvReveal : SequenceState::LockedByFirstJumpscare;
}

void BehindYouMonsterJumpscare::OnUpdate(const Clock& /*clock*/) {
    // Repeated each frame, because the gates and the lunge's aim all read the player's view, which
    // may not be there yet when this component is created.
    ResolvePlayerViewIfNeeded();
    // One state is handled per frame: a gate that changes `state` has its successor polled on the
    // next update.
    switch (state) {
    case SequenceState::LockedByFirstJumpscare:
        UpdateFirstJumpscareGate();
        break;
    case SequenceState::WaitingForUvReveal:
        UpdateUvRevealGate();
        break;
    case SequenceState::WaitingForTurnAround:
        UpdateTurnAroundGate();
        break;
    case SequenceState::WaitingForMonsterLook:
        UpdateMonsterLookGate();
        break;
    case SequenceState::Lunging:
        UpdateLunge();
        break;
    case SequenceState::SlidingNote:
    case SequenceState::PlayingPreJumpAnimation:
    case SequenceState::Finished:
        // Their timed sequences do the work.
        break;
    }
}

// ---- set-up ----

void BehindYouMonsterJumpscare::ResolveReferences() {
    // Fills only the references that are empty, so assigned ones stay as they are. It can be
    // called repeatedly, and picks up objects that were not there on an earlier call.
    ResolvePlayerViewIfNeeded();
    if (!uvFlashlight)
        uvFlashlight = EncounterSupport::FindFirstOnActiveObject<UVFlashlight>(GetWorld());
    // Settled before the visual root and the animator, which are both derived from it. Without an
    // assignment this object itself serves as the monster.
    if (!monsterRoot)
        monsterRoot = &GetTransform();
    Transform* root = monsterRoot.Get();
    if (!monsterVisualRoot && root)
        monsterVisualRoot = &root->GetGameObject();
    if (!noteVisualRoot) {
        if (Transform* note = noteRoot.Get())
            noteVisualRoot = &note->GetGameObject();
    }
    if (!monsterAnimator && root)
        monsterAnimator = EncounterSupport::FindInActiveDescendants<Animator>(root->GetGameObject());
}

// Records the world pose that each reset and each appearance return to. It is taken once, at
// creation, so a reset after a lunge does not adopt the place where the lunge ended.
void BehindYouMonsterJumpscare::CacheInitialMonsterPose() {
    if (const Transform* movement = GetMovementRoot()) {
        monsterSpawnPosition = movement->Position();
        monsterSpawnRotation = movement->Rotation();
    }
}

// Chooses the stinger's source in three steps: the assigned one unless it sits on the monster,
// then the first one below this object that is off the monster, then a newly made child. After
// this the reference is filled.
void BehindYouMonsterJumpscare::EnsureJumpscareAudioSource() {
    const Transform* root = monsterRoot.Get();
    const auto onMonster = [root](const AudioSource& source) {
        return root && source.GetTransform().IsChildOf(*root);
    };
    if (const AudioSource* assigned = jumpscareAudioSource.Get(); assigned && onMonster(*assigned)) {
        // The flag limits the warning to one per component, while the unsuitable source is dropped
        // on every call.
        if (!warnedAboutMonsterBoundJumpscareSource) {
            warnedAboutMonsterBoundJumpscareSource = true;
            Log::Warning(
                EncounterSupport::MessagePrefix(ClassName, *this) +
                    " had Jumpscare Audio Source assigned on the monster hierarchy. Creating a persistent "
                    "jumpscare source so the stinger can keep playing after the monster disappears.",
                this);
        }
        jumpscareAudioSource.Reset();
    }
    if (!jumpscareAudioSource) {
        std::vector<AudioSource*> candidates;
        GetGameObject().GetComponentsInChildren(candidates, true);
        for (AudioSource* candidate : candidates)
            if (!onMonster(*candidate)) {
                jumpscareAudioSource = candidate;
                break;
            }
    }
    if (!jumpscareAudioSource)
        jumpscareAudioSource =
            &EncounterSupport::CreateChildAudioSource(GetTransform(), ObjectName() + "_JumpscareAudio");
    // A source that was assigned or found gets the same settings as a new one, so its own spatial
    // values are replaced.
    AudioSource& source = *jumpscareAudioSource;
    source.playOnAwake = false;
    EncounterSupport::ApplySpatialSettings(source, StingerSettings);
}

void BehindYouMonsterJumpscare::EnsureJumpscareReverb() {
    EncounterSupport::EnsureReverb(jumpscareAudioSource.Get(), jumpscareReverbFilter, jumpscareReverbPreset);
}

void BehindYouMonsterJumpscare::EnsureNoteSlideAudioSource() {
    // An unassigned source is looked for on the note, or on this object when there is no note, and
    // added there only if none exists. The slide is then heard from where the note is.
    if (!noteSlideAudioSource) {
        Transform* note = noteRoot.Get();
        GameObject& holder = note ? note->GetGameObject() : GetGameObject();
        AudioSource* found = holder.GetComponent<AudioSource>();
        noteSlideAudioSource = found ? found : &holder.AddComponent<AudioSource>();
    }
    AudioSource& source = *noteSlideAudioSource;
    source.playOnAwake = false;
    source.loop = false;
    EncounterSupport::ApplySpatialSettings(source, NoteSlideSettings);
}

// ---- gates before the note ----

void BehindYouMonsterJumpscare::UpdateFirstJumpscareGate() {
    // Once true, the flag stays true until a reset, so the earlier scare is no longer asked.
    if (!firstScareUnlocked) {
        const CeilingMonsterJumpscare* first = firstJumpscare.Get();
        firstScareUnlocked = first && first->HasFinished();
        if (!firstScareUnlocked)
            return;
    }
    state = SequenceState::WaitingForUvReveal;
}

// Waits for as long as the flashlight or the mark is missing. The beam has no hold time: a single
// frame at or above the threshold is enough.
void BehindYouMonsterJumpscare::UpdateUvRevealGate() {
    const UVFlashlight* torch = uvFlashlight.Get();
    const Transform* mark = uvRevealPoint.Get();
    if (noteRevealTriggered || !torch || !mark)
        return;
    // No target root: anything in front of the mark shadows it, the note included.
    if (torch->GetBeamStrengthAtPoint(mark->Position(), nullptr) >= uvRevealThreshold)
        StartSequence(RevealNoteSequence());
}

Sequence BehindYouMonsterJumpscare::RevealNoteSequence() {
    // The flag is set before the first wait, so a second start ends here and can't slide the note
    // twice.
    if (noteRevealTriggered)
        co_return;
    noteRevealTriggered = true;
    state = SequenceState::SlidingNote;
    Transform* note = noteRoot.Get();
    // A missing note must not block the encounter, so the slide is skipped and the next gate
    // opens.
    if (!note) {
        Log::Warning(
            EncounterSupport::MessagePrefix(ClassName, *this) +
                " has no Note Root assigned. Skipping note slide and going straight to turnaround detection.",
            this);
        state = SequenceState::WaitingForTurnAround;
        co_return;
    }
    // The note takes its hidden pose before it is shown and before the start pose is read below,
    // or the slide would begin from wherever the note was left.
    ApplyNotePose(noteHiddenPose.Get());
    SetNoteVisible(true);
    PlayNoteSlideSound();

    const Vector3 startPosition = note->Position();
    const Quaternion startRotation = note->Rotation();
    const Transform* revealed = noteRevealedPose.Get();
    // Without a revealed pose the end equals the start: the note appears and stays put, but the
    // slide's duration still passes before the next gate.
    const Vector3 endPosition = revealed ? revealed->Position() : startPosition;
    const Quaternion endRotation = revealed ? revealed->Rotation() : startRotation;
    float elapsed = 0.0f;
    // Time is added before the pose is set, so the first pass already moves the note. With a
    // duration of 1 and frames of 0.25 s the curve is read at 0.25, 0.5, 0.75 and 1, and the loop
    // ends after four passes. A duration of zero never enters the loop, so the division is not
    // reached.
    while (elapsed < noteSlideDuration) {
        elapsed += GetWorld().GetClock().deltaTime;
        // The second clamp, on the curve's result, keeps an overshooting curve from carrying the
        // note beyond its end poses.
        const float k = math::Clamp01(Evaluate(noteSlideCurve, elapsed / noteSlideDuration));
        // The note may be destroyed while it slides.
        note = noteRoot.Get();
        if (note)
            note->SetPositionAndRotation(math::Lerp(startPosition, endPosition, k),
                                         math::Slerp(startRotation, endRotation, k));
        co_await NextFrame{};
    }
    // Sets the exact end pose whatever value the curve ends on. The note is looked up again
    // because a frame has passed since the last check.
    if ((note = noteRoot.Get()))
        note->SetPositionAndRotation(endPosition, endRotation);
    turnAroundTimer = 0.0f;
    state = SequenceState::WaitingForTurnAround;
}

// ---- turning away and the monster's appearance ----

void BehindYouMonsterJumpscare::UpdateTurnAroundGate() {
    // Measures how long the player has faced away from the note without a break. With no view the
    // timer is left as it is.
    const Transform* view = playerView.Get();
    if (!view)
        return;
    const Vector3 viewPosition = view->Position();
    const Vector3 toNote = GetTurnAroundReferencePoint() - viewPosition;
    // A view exactly on the reference point has no direction to it, so the frame is not judged and
    // the timer keeps its value.
    if (glm::dot(toNote, toNote) <= SmallestPositive)
        return;
    // The angle is 0 with the note straight ahead and 180 with it directly behind. At a limit of
    // 120, a view turned 130 degrees away counts up, and one frame at 110 starts the count over.
    if (math::Angle(view->Forward(), toNote) >= turnAroundAngle)
        turnAroundTimer += GetWorld().GetClock().deltaTime;
    else
        turnAroundTimer = 0.0f;
    if (turnAroundTimer >= turnAroundHoldTime)
        RevealMonsterAfterTurnAround();
}

// Takes the first point that exists, with the note's intended resting place before the note
// itself. This object's own position is the last resort, so the gate has a point even when nothing
// is assigned.
Vector3 BehindYouMonsterJumpscare::GetTurnAroundReferencePoint() const {
    for (const Ref<Transform>* candidate : {&noteRevealedPose, &noteRoot, &uvRevealPoint})
        if (const Transform* point = candidate->Get())
            return point->Position();
    return GetTransform().Position();
}

void BehindYouMonsterJumpscare::RevealMonsterAfterTurnAround() {
    turnAroundTimer = 0.0f;
    monsterLookTimer = 0.0f;
    // The pose is restored before the renderers come on, so the monster is not shown anywhere but
    // at its spawn place.
    RestoreMonsterToSpawnPose();
    SetMonsterVisible(true);
    if (hideNoteWhenMonsterAppears)
        SetNoteVisible(false);
    EncounterSupport::FireTrigger(monsterAnimator.Get(), appearTriggerName);
    state = SequenceState::WaitingForMonsterLook;
}

// ---- the look and the attack ----

void BehindYouMonsterJumpscare::UpdateMonsterLookGate() {
    // Time looking at a hidden monster does not count, and hiding it partway discards what had
    // built up.
    if (!IsMonsterVisible()) {
        monsterLookTimer = 0.0f;
        return;
    }
    // The look must be unbroken: one frame outside the angle, too far away or behind cover returns
    // the timer to zero.
    if (CanPlayerSeeMonster())
        monsterLookTimer += GetWorld().GetClock().deltaTime;
    else
        monsterLookTimer = 0.0f;
    if (monsterLookTimer >= monsterLookHoldTime)
        StartSequence(JumpscareAttackSequence());
}

Sequence BehindYouMonsterJumpscare::JumpscareAttackSequence() {
    // Lets the attack begin from the look gate only. The state changes before the first wait, so
    // another start ends here.
    if (state != SequenceState::WaitingForMonsterLook)
        co_return;
    monsterLookTimer = 0.0f;
    state = SequenceState::PlayingPreJumpAnimation;
    PlayJumpscareSound();
    EncounterSupport::FireTrigger(monsterAnimator.Get(), jumpscareTriggerName);
    // A delay of zero is not awaited at all, so the two triggers can then fire in the same step.
    if (preJumpDelay > 0.0f)
        co_await Seconds(preJumpDelay);
    EncounterSupport::FireTrigger(monsterAnimator.Get(), jumpTriggerName);
    if (jumpMovementDelay > 0.0f)
        co_await Seconds(jumpMovementDelay);
    // Aimed after both delays, so the lunge goes for where the player is now, not where they stood
    // when they saw the monster. It must precede the state change, because UpdateLunge reads the
    // destination and travel distance.
    BuildJumpDestination();
    state = SequenceState::Lunging;
}

// Picks a point beyond the player, so the monster passes through instead of stopping in front.
// With the height kept, no height offset, the monster at (0, 1, 0), the view at (0, 1.7, 4) and 2
// units past, the aim is (0, 1, 4), the destination (0, 1, 6) and the travel distance 6.
void BehindYouMonsterJumpscare::BuildJumpDestination() {
    const Transform* movement = GetMovementRoot();
    const Transform* view = playerView.Get();
    // With no player to aim at, the destination is the monster's own place, so the first lunge
    // update counts as arrival and ends the encounter.
    if (!movement || !view) {
        jumpDestination = movement ? movement->Position() : GetTransform().Position();
        return;
    }
    const Vector3 start = movement->Position();
    const Vector3 viewPosition = view->Position();
    const float aimHeight =
        (preserveMonsterHeightDuringJump ? start.y : viewPosition.y) + jumpAimHeightOffset;
    const Vector3 aim(viewPosition.x, aimHeight, viewPosition.z);
    Vector3 direction = aim - start;
    // When the monster already stands on the aim point there is no direction to normalize, so the
    // player's view direction stands in.
    if (glm::dot(direction, direction) <= SmallestPositive)
        direction = view->Forward();
    // The overshoot is measured from the aim point, not from the monster, so it does not depend on
    // how far away the monster started.
    jumpDestination = aim + math::Normalize(direction) * jumpPastPlayerDistance;
    // The overshoot follows a sloping line when there is a height offset, or when the view
    // direction stood in, and would shift the height further. This puts it back to the start
    // height plus the offset.
    if (preserveMonsterHeightDuringJump)
        jumpDestination.y = start.y + jumpAimHeightOffset;
    jumpStartPosition = start;
    jumpTravelDistance = glm::length(jumpDestination - start);
}

// Moves the monster one frame along the lunge. The destination is fixed, so a player who steps
// aside is not followed.
void BehindYouMonsterJumpscare::UpdateLunge() {
    Transform* movement = GetMovementRoot();
    if (!movement) {
        FinishSequence();
        return;
    }
    const Vector3 position = movement->Position();
    const Vector3 toDestination = jumpDestination - position;
    // Compares squares to avoid a root: a reach of 0.5 is tested as 0.25. Within reach the monster
    // is put exactly on the destination and the encounter ends in the same frame.
    if (glm::dot(toDestination, toDestination) <= jumpReachDistance * jumpReachDistance) {
        movement->SetPosition(jumpDestination);
        FinishSequence();
        return;
    }
    const float dt = GetWorld().GetClock().deltaTime;
    const float distance = glm::length(toDestination);
    const Vector3 direction = distance > NormalizeEpsilon ? toDestination / distance : Vector3(0.0f);
    // MoveTowards stops at the target, so a long frame can't carry the monster past its
    // destination.
    movement->SetPosition(math::MoveTowards(position, jumpDestination, jumpMoveSpeed * dt));
    Quaternion facing = math::LookRotation(direction, math::Up());
    if (rotateOnJumpXAxis && std::abs(jumpXAxisRotationDegrees) > SmallestPositive) {
        // Progress from the distance at the start of this frame, so the last frame before arrival
        // still pitches by less than the full angle.
        const float progress = jumpTravelDistance > SmallestPositive
                                   ? 1.0f - math::Clamp01(distance / jumpTravelDistance)
                                   : 1.0f;
        // Multiplying on the right applies the pitch about the monster's own sideways axis after
        // it has been turned to face the lunge. With a travel distance of 6 and 1.5 left, progress
        // is 0.75; a linear curve and 360 degrees then give a pitch of 270.
        facing =
            facing * math::AngleAxis(jumpXAxisRotationDegrees * Evaluate(jumpXAxisRotationCurve, progress),
                                     math::Right());
    }
    // Turns by a share of the remaining angle, not at a fixed rate: a turn speed of 10 and a frame
    // of 0.02 s cover a fifth of it. The visible rotation therefore trails the facing computed
    // above.
    movement->SetRotation(math::Slerp(movement->Rotation(), facing, turnSpeed * dt));
}

// Hides the monster but leaves the stinger ringing and the note as it is. Of the code here, only
// ResetSequence leads out of this state.
void BehindYouMonsterJumpscare::FinishSequence() {
    state = SequenceState::Finished;
    SetMonsterVisible(false);
}

// ---- sounds, poses and the note ----

void BehindYouMonsterJumpscare::PlayJumpscareSound() {
    AudioSource* source = jumpscareAudioSource.Get();
    // A missing source or clip makes the attack silent, but does not hold it up.
    if (!source || !jumpscareSound)
        return;
    source->GetTransform().SetPosition(GetMonsterFocusPoint());
    source->PlayOneShot(jumpscareSound, jumpscareVolume);
}

void BehindYouMonsterJumpscare::PlayNoteSlideSound() {
    if (AudioSource* source = noteSlideAudioSource.Get(); source && noteSlideSound)
        source->PlayOneShot(noteSlideSound, noteSlideVolume);
}

void BehindYouMonsterJumpscare::RestoreMonsterToSpawnPose() {
    // Writes to the transform that the lunge moves, the same one the spawn pose was read from.
    if (Transform* movement = GetMovementRoot())
        movement->SetPositionAndRotation(monsterSpawnPosition, monsterSpawnRotation);
}

void BehindYouMonsterJumpscare::HideNote() {
    // Without a hidden pose the note is only switched off where it stands.
    ApplyNotePose(noteHiddenPose.Get());
    SetNoteVisible(false);
}

void BehindYouMonsterJumpscare::ApplyNotePose(const Transform* pose) {
    Transform* note = noteRoot.Get();
    if (note && pose)
        note->SetPositionAndRotation(pose->Position(), pose->Rotation());
}

void BehindYouMonsterJumpscare::SetNoteVisible(bool visible) {
    GameObject* visual = noteVisualRoot.Get();
    if (!visual)
        return;
    if (visual == &GetGameObject()) {
        // Deactivating the note would switch this component off with it.
        if (!warnedAboutSelfNoteVisualRoot) {
            warnedAboutSelfNoteVisualRoot = true;
            Log::Warning(
                EncounterSupport::MessagePrefix(ClassName, *this) +
                    " has Note Visual Root assigned to the same scene object as the controller. Leaving the "
                    "controller active and skipping activating or deactivating the note root.",
                this);
        }
        return;
    }
    // Skips the call when the object's own flag already matches, so a repeated reset does not
    // activate or deactivate it again.
    if (visual->ActiveSelf() != visible)
        visual->SetActive(visible);
}

// ---- the shared encounter routines, with this encounter's fields ----

void BehindYouMonsterJumpscare::ResolvePlayerViewIfNeeded() {
    EncounterSupport::ResolvePlayerView(GetWorld(), playerView, playerCamera);
}

bool BehindYouMonsterJumpscare::CanPlayerSeeMonster() const {
    const Transform* root = monsterRoot.Get();
    if (!root)
        return false;
    // Gathers this encounter's limits for the shared test. The query points at the collider list
    // and root held here, so it is meant for this one call and should not be kept.
    EncounterSupport::VisibilityQuery query;
    query.maxViewAngle = monsterLookTriggerAngle;
    query.maxDistance = monsterLookTriggerDistance;
    query.requireLineOfSight = requireLineOfSight;
    query.occlusionMask = occlusionMask;
    query.ownColliders = &monsterColliders;
    query.ownRoot = root;
    return EncounterSupport::CanSee(playerView.Get(), playerCamera.Get(), GetMonsterFocusPoint(), query);
}

Vector3 BehindYouMonsterJumpscare::GetMonsterFocusPoint() const {
    if (const Transform* focus = monsterFocusPoint.Get())
        return focus->Position();
    // Read only when the call below reports success, so it needs no starting value.
    Vector3 center;
    if (EncounterSupport::CombinedBoundsCenter(monsterRenderers, center))
        return center;
    if (const Transform* root = monsterRoot.Get())
        return root->Position();
    return GetTransform().Position();
}

bool BehindYouMonsterJumpscare::IsMonsterCollider(const Collider* hitCollider) const {
    return EncounterSupport::IsOwnCollider(hitCollider, monsterColliders, monsterRoot.Get());
}

void BehindYouMonsterJumpscare::CacheMonsterHideTargets() {
    const Transform* root = monsterRoot.Get();
    if (!root)
        return;
    // Each list is collected only when empty, so a hand-picked set of renderers or colliders is
    // kept and the other list is still filled.
    if (monsterRenderers.empty())
        EncounterSupport::CollectRenderers(root->GetGameObject(), monsterRenderers);
    if (monsterColliders.empty())
        EncounterSupport::CollectColliders(root->GetGameObject(), monsterColliders);
}

void BehindYouMonsterJumpscare::SetMonsterVisible(bool visible) {
    // A monster without renderers searches its hierarchy again on every call.
    if (monsterRenderers.empty())
        CacheMonsterHideTargets();
    // The result tells that the visual root is this component's own object, which must stay active
    // for the encounter to go on updating; that case is warned about once.
    const bool keptOwnObject = EncounterSupport::ApplyVisibility(*this, monsterVisualRoot.Get(), visible,
                                                                 true, monsterRenderers, monsterColliders);
    if (keptOwnObject && !warnedAboutSelfVisualRoot) {
        warnedAboutSelfVisualRoot = true;
        Log::Warning(
            EncounterSupport::MessagePrefix(ClassName, *this) +
                " has Monster Visual Root assigned to the same scene object as the controller. Keeping the "
                "object active and toggling only renderers and colliders.",
            this);
    }
}

bool BehindYouMonsterJumpscare::IsMonsterVisible() const {
    // With no renderers to ask, the activity of the visual root decides. Otherwise one enabled
    // renderer is enough, and entries whose renderer is gone are skipped.
    if (monsterRenderers.empty()) {
        const GameObject* visual = monsterVisualRoot.Get();
        return visual && visual->ActiveInHierarchy();
    }
    for (const Ref<Renderer>& renderer : monsterRenderers)
        if (const Renderer* r = renderer.Get(); r && r->Enabled())
            return true;
    return false;
}

// Decides which transform scripted motion writes to. It does nothing once one is assigned or made,
// so the repeated call from ResetSequence adds no second parent.
void BehindYouMonsterJumpscare::EnsureMonsterMovementRoot() {
    Transform* root = monsterRoot.Get();
    if (!root || monsterMovementRoot)
        return;
    const Animator* animator = monsterAnimator.Get();
    // With no animator on the monster root itself, nothing competes for its pose and the root can
    // be moved directly.
    if (!animator || &animator->GetTransform() != root) {
        monsterMovementRoot = root;
        return;
    }
    // The animator writes the monster root's own pose; scripted motion needs a parent of its own.
    GameObject& created = GetWorld().CreateObject(root->GetGameObject().Name() + "_MovementRoot",
                                                        root->GetGameObject().GetScene());
    Transform& movement = created.GetTransform();
    // The new object goes between the monster and its former parent, so the monster still follows
    // whatever carried it before.
    movement.SetParent(root->Parent(), false);
    movement.SetLocalPosition(Vector3(0.0f));
    movement.SetLocalRotation(math::Identity());
    // The new parent takes the monster's world pose before the monster is attached below, so
    // moving it to the spawn pose later puts the monster back where it stood.
    movement.SetPositionAndRotation(root->Position(), root->Rotation());
    movement.SetLocalScale(Vector3(1.0f));
    // Attached last and with its world pose kept, so the monster does not jump when its parent
    // changes.
    root->SetParent(&movement, true);
    monsterMovementRoot = &movement;
    createdRuntimeMovementRoot = true;
    Log::Info(EncounterSupport::MessagePrefix(ClassName, *this) + " created a runtime movement root for '" +
                  root->GetGameObject().Name() +
                  "' so scripted lunge motion no longer overrides the animated monster root transform.",
              this);
}

// Falls back to the monster root while there is no movement root, or after it has been destroyed.
// The result can still be null, which callers check.
Transform* BehindYouMonsterJumpscare::GetMovementRoot() const {
    if (Transform* movement = monsterMovementRoot.Get())
        return movement;
    return monsterRoot.Get();
}

Transform* BehindYouMonsterJumpscare::MovementRoot() const {
    return GetMovementRoot();
}

Camera* BehindYouMonsterJumpscare::PlayerCamera() const {
    return playerCamera.Get();
}

bool BehindYouMonsterJumpscare::HasAnimatorParameter(std::string_view parameterName,
                                                     AnimatorControllerParameterType parameterType) const {
    return EncounterSupport::HasAnimatorParameter(monsterAnimator.Get(), parameterName, parameterType);
}

// ---- registration ----

void BehindYouMonsterJumpscare::Reflect(TypeBuilder<BehindYouMonsterJumpscare>& type) {
    using B = BehindYouMonsterJumpscare;
    // Named once, so that fields of one group can't drift apart through a misspelt heading.
    const std::string dependencies = "Dependencies", uv = "UV Trigger", note = "Note Reveal",
                      noteAudio = "Note Audio", turn = "Turn Around Detection", monster = "Monster",
                      look = "Monster Look Trigger", monsterAudio = "Monster Audio",
                      animation = "Monster Animation", jump = "Jump Movement";
    // Some limits support the code above: the least slide duration keeps its division away from
    // zero, and the least reach distance leaves the lunge a margin in which to arrive. The state
    // numbers at the end must match what CurrentState returns, so a new step has to be added in
    // both places.
    type.Field("firstJumpscare", &B::firstJumpscare, {.group = dependencies})
        .Field("playerView", &B::playerView, {.group = dependencies})
        .Field("uvFlashlight", &B::uvFlashlight, {.group = dependencies})
        .Field("uvRevealPoint", &B::uvRevealPoint, {.group = uv})
        .Field("uvRevealThreshold", &B::uvRevealThreshold, {.group = uv, .limit = FieldLimit::Range(0, 1)})
        .Field("noteRoot", &B::noteRoot, {.group = note})
        .Field("noteVisualRoot", &B::noteVisualRoot, {.group = note})
        .Field("noteHiddenPose", &B::noteHiddenPose, {.group = note})
        .Field("noteRevealedPose", &B::noteRevealedPose, {.group = note})
        .Field("noteSlideDuration", &B::noteSlideDuration, {.group = note, .limit = FieldLimit::Min(0.01)})
        .Field("noteSlideCurve", &B::noteSlideCurve, {.group = note})
        .Field("hideNoteWhenMonsterAppears", &B::hideNoteWhenMonsterAppears, {.group = note})
        .Field("noteSlideAudioSource", &B::noteSlideAudioSource, {.group = noteAudio})
        .AssetField<AudioClip>("noteSlideSound", &B::noteSlideSound, {.group = noteAudio})
        .Field("noteSlideVolume", &B::noteSlideVolume, {.group = noteAudio, .limit = FieldLimit::Range(0, 1)})
        .Field("turnAroundAngle", &B::turnAroundAngle, {.group = turn, .limit = FieldLimit::Range(1, 180)})
        .Field("turnAroundHoldTime", &B::turnAroundHoldTime, {.group = turn, .limit = FieldLimit::Min(0)})
        .Field("monsterRoot", &B::monsterRoot, {.group = monster})
        .Field("monsterVisualRoot", &B::monsterVisualRoot, {.group = monster})
        .Field("monsterAnimator", &B::monsterAnimator, {.group = monster})
        .Field("monsterFocusPoint", &B::monsterFocusPoint, {.group = monster})
        .Field("monsterRenderers", &B::monsterRenderers, {.group = monster})
        .Field("monsterColliders", &B::monsterColliders, {.group = monster})
        .Field("monsterLookTriggerAngle", &B::monsterLookTriggerAngle,
               {.group = look, .limit = FieldLimit::Range(1, 180)})
        .Field("monsterLookTriggerDistance", &B::monsterLookTriggerDistance,
               {.group = look, .limit = FieldLimit::Min(0.1)})
        .Field("monsterLookHoldTime", &B::monsterLookHoldTime, {.group = look, .limit = FieldLimit::Min(0)})
        .Field("requireLineOfSight", &B::requireLineOfSight, {.group = look})
        .LayerMaskField("occlusionMask", &B::occlusionMask, {.group = look})
        .Field("jumpscareAudioSource", &B::jumpscareAudioSource, {.group = monsterAudio})
        .Field("jumpscareReverbFilter", &B::jumpscareReverbFilter, {.group = monsterAudio})
        .AssetField<AudioClip>("jumpscareSound", &B::jumpscareSound,
                               {.group = monsterAudio})
        .Field("jumpscareVolume", &B::jumpscareVolume,
               {.group = monsterAudio, .limit = FieldLimit::Range(0, 1)})
        .EnumField("jumpscareReverbPreset", &B::jumpscareReverbPreset, AudioReverbPresetNames(),
                   {.group = monsterAudio})
        .Field("appearTriggerName", &B::appearTriggerName, {.group = animation})
        .Field("jumpscareTriggerName", &B::jumpscareTriggerName, {.group = animation})
        .Field("jumpTriggerName", &B::jumpTriggerName, {.group = animation})
        .Field("preJumpDelay", &B::preJumpDelay, {.group = animation, .limit = FieldLimit::Min(0)})
        .Field("jumpMovementDelay", &B::jumpMovementDelay, {.group = jump, .limit = FieldLimit::Min(0)})
        .Field("jumpMoveSpeed", &B::jumpMoveSpeed, {.group = jump, .limit = FieldLimit::Min(0.01)})
        .Field("jumpPastPlayerDistance", &B::jumpPastPlayerDistance,
               {.group = jump, .limit = FieldLimit::Min(0.1)})
        .Field("preserveMonsterHeightDuringJump", &B::preserveMonsterHeightDuringJump, {.group = jump})
        .Field("jumpAimHeightOffset", &B::jumpAimHeightOffset, {.group = jump})
        .Field("turnSpeed", &B::turnSpeed, {.group = jump, .limit = FieldLimit::Min(0.01)})
        .Field("jumpReachDistance", &B::jumpReachDistance, {.group = jump, .limit = FieldLimit::Min(0.01)})
        .Field("rotateOnJumpXAxis", &B::rotateOnJumpXAxis, {.group = jump})
        .Field("jumpXAxisRotationDegrees", &B::jumpXAxisRotationDegrees, {.group = jump})
        .Field("jumpXAxisRotationCurve", &B::jumpXAxisRotationCurve, {.group = jump})
        .Operation("ResetSequence", &B::ResetSequence)
        .State("state", &B::CurrentState,
               {{"LockedByFirstJumpscare", 0},
                {"WaitingForUvReveal", 1},
                {"SlidingNote", 2},
                {"WaitingForTurnAround", 3},
                {"WaitingForMonsterLook", 4},
                {"PlayingPreJumpAnimation", 5},
                {"Lunging", 6},
                {"Finished", 7}})
        .State("HasFinished", &B::HasFinished)
        .State("isMonsterVisible", &B::IsMonsterVisible)
        .SinglePerObject();
}

} // namespace bl
