/*
 * Runs a scare as a chain of four states: the monster waits until the player has looked at it long
 * enough, spins its head, crawls away and hides until the next reset. OnUpdate polls for the look
 * and later drives the crawl; the spin between them is a sequence that only computes an angle,
 * which OnLateUpdate writes to the head bone. The end of that sequence starts the crawl. OnCreate
 * must run before ResetState, because it records the head pose and animator speed that ResetState
 * puts back. Showing and hiding go through SetMonsterVisible, whose flag also decides whether a
 * look can count.
 */
#include "game/CeilingMonsterJumpscare.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/EncounterSupport.h"
#include "game/UVFlashlight.h"

#include <limits>

namespace bl {

namespace {
constexpr const char* ClassName = "CeilingMonsterJumpscare";
// The bone crack and the footsteps come from the monster's body.
constexpr EncounterSupport::SourceSettings BodySoundSettings{.spatialBlend = 1.0f,
                                                             .dopplerLevel = 0.0f,
                                                             .minDistance = 0.2f,
                                                             .maxDistance = 12.0f,
                                                             .rolloffMode = AudioRolloffMode::Logarithmic};
} // namespace

// ---- lifecycle ----

void CeilingMonsterJumpscare::OnCreate() {
    // References come first: the head rotation and animator speed recorded below are read through
    // them.
    ResolveReferences();
    CacheHideTargets();
    Transform* head = headBone.Get();
    // Recorded before a spin can change the bone, as ResetState writes this rotation back. Without
    // a head bone it is identity and is not applied to anything.
    initialHeadLocalRotation = head ? head->LocalRotation() : math::Identity();
    // The order of these six calls matters. Each reverb is attached by way of its source, so the
    // source must exist first. The UV source is compared with the bone-crack source, and the
    // footstep source with both, so a shared assignment is only noticed once the earlier ones are
    // settled.
    EnsureAudioSource();
    EnsureBoneCrackReverb();
    EnsureUvRevealAudioSource();
    EnsureUvRevealReverb();
    EnsureFootstepAudioSource();
    EnsureFootstepReverb();
    if (Animator* a = animator.Get()) {
        // Kept because BeginCrawl may overwrite the animator's speed; ResetState restores this
        // value.
        originalAnimatorSpeed = a->speed;
        if (a->applyRootMotion)
            Log::Warning(EncounterSupport::MessagePrefix(ClassName, *this) +
                             " found Apply Root Motion enabled on its Animator. A controllable ceiling escape path "
                             "needs an in-place crawl animation with root motion disabled.",
                         this);
    }
}

void CeilingMonsterJumpscare::OnEnable() {
    ResetState();
}

// Leaves the state, timers and visibility as they are; the reset in OnEnable clears them. The spin
// is stopped here so that it cannot call BeginCrawl for a component that has been switched off.
void CeilingMonsterJumpscare::OnDisable() {
    StopFootsteps();
    if (headSpinRoutine.IsRunning())
        StopSequence(headSpinRoutine);
    headSpinRoutine = {};
}

void CeilingMonsterJumpscare::ResetJumpscare() {
    // A spin still running would begin a crawl out of the fresh state when it ends.
    if (headSpinRoutine.IsRunning())
        StopSequence(headSpinRoutine);
    headSpinRoutine = {};
    ResetState();
}

// Looks for the player view again each frame, since it may not have existed at creation. While
// waiting, the gate must run before the look test: it sets isMonsterVisible, which the look test
// reads in the same frame. SpinningHead needs no work here because its sequence advances it.
void CeilingMonsterJumpscare::OnUpdate(const Clock& /*clock*/) {
    ResolvePlayerViewIfNeeded();
    switch (state) {
    case JumpscareState::WaitingForLook:
        UpdateUvRevealGate();
        UpdateLookTrigger();
        break;
    case JumpscareState::CrawlingAway:
        UpdateCrawl();
        break;
    case JumpscareState::SpinningHead:
    case JumpscareState::Finished:
        break;
    }
}

void CeilingMonsterJumpscare::OnLateUpdate(const Clock& /*clock*/) {
    // After the animator has posed the skeleton, so that the spin is added on top of the pose.
    Transform* head = headBone.Get();
    if (!headSpinOverrideActive || !head)
        return;
    // An axis that normalizes to zero gives no direction to turn about, so up is used in its
    // place.
    Vector3 axis = math::Normalize(headSpinLocalAxis);
    if (axis == Vector3(0.0f))
        axis = math::Up();
    // Builds on the rotation captured when the spin began, not on the one the bone holds now, so
    // the angle is absolute and nothing accumulates from frame to frame. It also means the
    // animator's own head motion has no effect during the spin. Multiplying on the right makes the
    // axis local to the bone.
    head->SetLocalRotation(headSpinBaseLocalRotation * math::AngleAxis(currentHeadSpinAngle, axis));
}

// ---- set-up and reset ----

void CeilingMonsterJumpscare::ResolveReferences() {
    ResolvePlayerViewIfNeeded();
    // Only empty references are filled, so assignments made in the scene win. The animator is
    // looked up before the head bone because the bone is asked of it.
    if (!animator)
        animator = EncounterSupport::FindInActiveDescendants<Animator>(GetGameObject());
    if (!headBone) {
        if (Animator* a = animator.Get())
            headBone = a->GetBoneTransform(HumanBodyBones::Head);
    }
    if (!uvFlashlight)
        uvFlashlight = EncounterSupport::FindFirstOnActiveObject<UVFlashlight>(GetWorld());
}

// Shared by OnEnable and ResetJumpscare. It does not stop a running head spin, so a caller must
// have done that first. The monster's position and rotation are not restored: after a crawl it
// waits where the crawl ended.
void CeilingMonsterJumpscare::ResetState() {
    state = JumpscareState::WaitingForLook;
    lookTimer = 0.0f;
    crawlTimer = 0.0f;
    pathIndex = 0;
    runtimePath.clear();
    if (Transform* head = headBone.Get())
        head->SetLocalRotation(initialHeadLocalRotation);
    headSpinBaseLocalRotation = initialHeadLocalRotation;
    currentHeadSpinAngle = 0.0f;
    headSpinOverrideActive = false;
    // Both flags are cleared together, so the stinger and the reveal object can fire again after a
    // reset.
    uvRevealUnlocked = false;
    uvRevealEffectsTriggered = false;
    nextFootstepTime = 0.0f;
    // With the UV reveal required the monster starts hidden; otherwise it is shown at once and can
    // be looked at from the first update.
    SetMonsterVisible(!requireUvRevealBeforeTrigger);
    StopFootsteps();
    if (GameObject* reveal = revealActivatedObject.Get())
        reveal->SetActive(false);
    if (Animator* a = animator.Get()) {
        a->speed = originalAnimatorSpeed;
        if (HasAnimatorParameter(crawlSpeedFloatName, AnimatorControllerParameterType::Float))
            a->SetFloat(crawlSpeedFloatName, 0.0f);
    }
}

// ---- waiting for the look ----

void CeilingMonsterJumpscare::UpdateUvRevealGate() {
    // Decides each waiting frame whether the monster shows. Without the UV requirement it always
    // does, and the torch is not consulted.
    if (!requireUvRevealBeforeTrigger) {
        SetMonsterVisible(true);
        return;
    }
    const UVFlashlight* torch = uvFlashlight.Get();
    // With the reveal required but no torch found, the monster stays hidden. A hidden monster
    // cannot gather look time, so the scare does not start either.
    if (!torch) {
        SetMonsterVisible(false);
        return;
    }
    const Transform* mark = uvRevealPoint.Get();
    const Vector3 point = mark ? mark->Position() : GetFocusPoint();
    // The monster's own colliders must not shadow its own mark.
    const float strength = torch->GetBeamStrengthAtPoint(point, &GetTransform());
    // A strength equal to the threshold counts as lit. With the default 0.2, a strength of 0.25
    // shows the monster and unlocks the reveal.
    const bool lit = strength >= uvRevealThreshold;
    if (lit && !uvRevealUnlocked) {
        uvRevealUnlocked = true;
        OnUvRevealDiscovered();
    }
    // Once unlocked, hideAgainWhenUvLeaves decides what happens in the dark. If the strength drops
    // from 0.25 to 0.1 against a threshold of 0.2, the monster hides again when the flag is true
    // and stays in view when it is false.
    SetMonsterVisible(lit || (uvRevealUnlocked && !hideAgainWhenUvLeaves));
}

void CeilingMonsterJumpscare::OnUvRevealDiscovered() {
    if (uvRevealEffectsTriggered)
        return;
    uvRevealEffectsTriggered = true;
    if (AudioSource* source = uvRevealAudioSource.Get(); source && uvRevealSound)
        source->PlayOneShot(uvRevealSound, uvRevealVolume);
    if (GameObject* reveal = revealActivatedObject.Get())
        reveal->SetActive(true);
}

// Measures one unbroken look: a frame in which the monster is hidden or not seen sets the timer
// back to zero, so short glances do not add up. With the default 0.08 s and frames of 0.02 s, the
// scare starts on about the fourth frame in a row.
void CeilingMonsterJumpscare::UpdateLookTrigger() {
    if (!isMonsterVisible) {
        lookTimer = 0.0f;
        return;
    }
    if (CanPlayerSeeMonster(triggerViewAngle, triggerDistance))
        lookTimer += GetWorld().GetClock().deltaTime;
    else
        lookTimer = 0.0f;
    if (lookTimer >= lookHoldTime)
        StartJumpscare();
}

void CeilingMonsterJumpscare::StartJumpscare() {
    if (state != JumpscareState::WaitingForLook)
        return;
    // From here on the UV gate no longer runs, so the monster remains shown when the torch moves
    // away, until the crawl ends or a reset comes.
    SetMonsterVisible(true);
    // Set before the sequence is started, because a sequence without a head bone goes straight to
    // BeginCrawl, and its CrawlingAway must not be overwritten afterwards.
    state = JumpscareState::SpinningHead;
    lookTimer = 0.0f;
    headSpinRoutine = StartSequence(HeadSpinSequence());
}

// Advances currentHeadSpinAngle once per frame and hands over to BeginCrawl at the end. It does
// not turn the bone itself, since the animator's pose would compete with it; OnLateUpdate does
// that while headSpinOverrideActive is set.
Sequence CeilingMonsterJumpscare::HeadSpinSequence() {
    if (AudioSource* source = audioSource.Get(); source && boneCrackSound)
        source->PlayOneShot(boneCrackSound, boneCrackVolume);
    Transform* head = headBone.Get();
    // Without a head bone there is nothing to turn, so the crack still sounds but the crawl
    // follows without the wait.
    if (!head) {
        BeginCrawl();
        co_return;
    }
    // The base must be captured before the override goes on, as OnLateUpdate multiplies the angle
    // onto it.
    headSpinBaseLocalRotation = head->LocalRotation();
    headSpinOverrideActive = true;
    currentHeadSpinAngle = 0.0f;
    float elapsed = 0.0f;
    while (elapsed < headSpinDuration) {
        elapsed += GetWorld().GetClock().deltaTime;
        // Clamped so that a long last frame ends exactly at the curve's end. With the defaults and
        // frames of 0.25 s, t is 1/3, 2/3 and 1, the curve gives about 0.26, 0.74 and 1, and the
        // angle is about 93, 267 and 360 degrees.
        const float t = math::Clamp01(elapsed / headSpinDuration);
        currentHeadSpinAngle = headSpinDegrees * headSpinCurve.Evaluate(t);
        // Waiting after the angle is set, also in the last pass, leaves the final angle in place
        // for a frame before the override is switched off.
        co_await NextFrame{};
    }
    headSpinOverrideActive = false;
    currentHeadSpinAngle = 0.0f;
    BeginCrawl();
}

// ---- the crawl ----

void CeilingMonsterJumpscare::BeginCrawl() {
    // Reached only from the two ends of HeadSpinSequence. Timer, path index and footstep time are
    // cleared before the path is built and the footsteps start, so UpdateCrawl finds a consistent
    // set on its first run.
    SetMonsterVisible(true);
    state = JumpscareState::CrawlingAway;
    crawlTimer = 0.0f;
    pathIndex = 0;
    nextFootstepTime = 0.0f;
    BuildEscapePath();
    StartFootsteps();
    Animator* a = animator.Get();
    // Path and footsteps are already set up, so a monster without an animator still crawls; it
    // just has no animation.
    if (!a)
        return;
    EncounterSupport::FireTrigger(a, crawlTriggerName);
    // The float parameter is preferred because it can affect the crawl alone, while the playback
    // speed changes whatever the animator plays. ResetState undoes both.
    if (HasAnimatorParameter(crawlSpeedFloatName, AnimatorControllerParameterType::Float))
        a->SetFloat(crawlSpeedFloatName, crawlAnimationSpeed);
    else
        a->speed = crawlAnimationSpeed;
}

// Copies positions once, when the crawl begins: waypoints or a player that move later do not bend
// the path. Unset waypoints are skipped. If no point is left, UpdateCrawl finishes in its first
// frame.
void CeilingMonsterJumpscare::BuildEscapePath() {
    runtimePath.clear();
    for (const Ref<Transform>& waypoint : escapeWaypoints)
        if (const Transform* point = waypoint.Get())
            runtimePath.push_back(point->Position());
    if (appendDynamicBehindPlayerTarget)
        runtimePath.push_back(GetBehindPlayerTarget());
}

Vector3 CeilingMonsterJumpscare::GetBehindPlayerTarget() const {
    const Vector3 own = GetTransform().Position();
    const Transform* view = playerView.Get();
    // Without a player view the target is the monster's own position. As the only point it counts
    // as reached at once; after waypoints it leads back to where the crawl began.
    if (!view)
        return own;
    // Uses the full view direction, pitch included. With the view at (0, 1.7, 0) facing (0, 0, 1),
    // a distance of 2.5 and no side offset, the point is (0, 1.7, -2.5). A player looking 60
    // degrees down brings it to only 1.25 m behind horizontally.
    const Vector3 behind = view->Position() - view->Forward() * behindPlayerDistance + view->Right() * sideOffset;
    // Replaces the height so that the monster keeps to its ceiling: at height 3, with no offset,
    // the example above becomes (0, 3, -2.5).
    if (preserveCurrentHeight)
        return {behind.x, own.y + heightOffset, behind.z};
    return behind + math::Up() * heightOffset;
}

// Adds the time first, since the footsteps and both time rules below compare against it. The end
// rules are tested after the move, so a path completed in this frame also ends the crawl in this
// frame.
void CeilingMonsterJumpscare::UpdateCrawl() {
    crawlTimer += GetWorld().GetClock().deltaTime;
    UpdateFootsteps();
    const int pointCount = static_cast<int>(runtimePath.size());
    if (pathIndex >= 0 && pathIndex < pointCount) {
        const Vector3 point = runtimePath[static_cast<std::size_t>(pathIndex)];
        MoveTowards(point);
        // Measured after the move, from the new position. At most one point is passed per frame,
        // even if the next one is already within reach.
        if (glm::length(GetTransform().Position() - point) <= waypointReachDistance)
            ++pathIndex;
    }
    // Covers both an empty path and one whose last point has been reached.
    const bool pathDone = pointCount == 0 || pathIndex >= pointCount;
    // The minimum time keeps the monster from vanishing before the crawl has been noticed. The
    // infinite distance means that being far away does not count as out of sight; the visibility
    // test alone decides, with the wider escape angle.
    const bool outOfSight = disappearWhenOutOfSight && crawlTimer >= minimumCrawlTimeBeforeDisappear &&
                            !CanPlayerSeeMonster(escapeVisibleAngle, std::numeric_limits<float>::infinity());
    // Zero turns the limit off. With the defaults, 4 s at 5 m/s, a path longer than about 20 m is
    // cut short.
    const bool forced = forcedDisappearAfter > 0.0f && crawlTimer >= forcedDisappearAfter;
    if (pathDone || outOfSight || forced)
        HideMonsterAndFinish();
}

void CeilingMonsterJumpscare::MoveTowards(const Vector3& destination) {
    Transform& own = GetTransform();
    const Vector3 position = own.Position();
    const Vector3 delta = destination - position;
    // A zero offset has no direction to normalize or face, so the monster keeps its rotation. The
    // bound is so small that practically only an exact match stops here.
    if (glm::dot(delta, delta) <= std::numeric_limits<float>::denorm_min())
        return;
    const float dt = GetWorld().GetClock().deltaTime;
    // The step scales with frame time: 5 m/s over a 0.02 s frame is 0.1 m.
    own.SetPosition(math::MoveTowards(position, destination, crawlMoveSpeed * dt));
    // The monster's own up keeps a monster upside down on the ceiling upside down.
    const Quaternion target = math::LookRotation(math::Normalize(delta), own.Up());
    // Turns by a share of the remaining angle, so the turn starts fast and eases out. At a
    // turnSpeed of 10 and 0.02 s the share is 0.2: 90 degrees left become 72, then 57.6.
    own.SetRotation(math::Slerp(own.Rotation(), target, turnSpeed * dt));
}

// Ends the chain. OnUpdate does nothing in Finished, so the monster stays hidden until ResetState
// runs, and HasFinished reports true from here on.
void CeilingMonsterJumpscare::HideMonsterAndFinish() {
    state = JumpscareState::Finished;
    StopFootsteps();
    SetMonsterVisible(false);
}

// ---- footsteps ----

void CeilingMonsterJumpscare::StartFootsteps() {
    AudioSource* source = footstepAudioSource.Get();
    if (!source || !footstepSound)
        return;
    source->volume = footstepVolume;
    source->loop = loopFootsteps;
    // A loop is started here and runs until StopFootsteps. Single steps are only scheduled: time
    // zero makes the first UpdateFootsteps of the crawl play one.
    if (loopFootsteps) {
        if (source->clip != footstepSound)
            source->clip = footstepSound;
        if (!source->IsPlaying())
            source->Play();
    } else {
        nextFootstepTime = 0.0f;
    }
}

void CeilingMonsterJumpscare::UpdateFootsteps() {
    AudioSource* source = footstepAudioSource.Get();
    if (loopFootsteps || !source || !footstepSound)
        return;
    if (crawlTimer >= nextFootstepTime) {
        source->PlayOneShot(footstepSound, footstepVolume);
        nextFootstepTime = crawlTimer + footstepRepeatInterval;
    }
}

void CeilingMonsterJumpscare::StopFootsteps() {
    if (AudioSource* source = footstepAudioSource.Get(); source && EncounterSupport::IsSounding(*source))
        source->Stop();
}

// ---- the shared encounter routines, with this encounter's fields ----

void CeilingMonsterJumpscare::ResolvePlayerViewIfNeeded() {
    // Passes both references so the shared routine can fill them. It is called at creation and on
    // every update, which gives a view that was missing earlier another chance.
    EncounterSupport::ResolvePlayerView(GetWorld(), playerView, playerCamera);
}

// One test for two uses: the look trigger passes its narrow angle and distance, the crawl its wide
// angle without a distance limit. Both share the line-of-sight settings, so turning
// requireLineOfSight off affects the vanishing too. The monster's colliders and root go along so
// that its own body can be told apart from an obstacle.
bool CeilingMonsterJumpscare::CanPlayerSeeMonster(float maxViewAngle, float maxDistance) const {
    EncounterSupport::VisibilityQuery query;
    query.maxViewAngle = maxViewAngle;
    query.maxDistance = maxDistance;
    query.requireLineOfSight = requireLineOfSight;
    query.occlusionMask = occlusionMask;
    query.ownColliders = &monsterColliders;
    query.ownRoot = &GetTransform();
    return EncounterSupport::CanSee(playerView.Get(), playerCamera.Get(), GetFocusPoint(), query);
}

// The point the player has to look at, also used as the UV mark when none is set. The head is
// preferred, then the middle of the renderers' bounds, and the object's position when there are no
// usable bounds.
Vector3 CeilingMonsterJumpscare::GetFocusPoint() const {
    if (const Transform* head = headBone.Get())
        return head->Position();
    Vector3 center;
    if (EncounterSupport::CombinedBoundsCenter(renderersToHide, center))
        return center;
    return GetTransform().Position();
}

bool CeilingMonsterJumpscare::IsPartOfMonster(const Collider* hitCollider) const {
    return EncounterSupport::IsOwnCollider(hitCollider, monsterColliders, &GetTransform());
}

// Lists filled in the scene are kept as they are. monsterColliders is collected separately because
// collidersToDisable may name only some of the colliders, while the sight test needs to know the
// whole body.
void CeilingMonsterJumpscare::CacheHideTargets() {
    if (renderersToHide.empty())
        EncounterSupport::CollectRenderers(GetGameObject(), renderersToHide);
    if (collidersToDisable.empty())
        EncounterSupport::CollectColliders(GetGameObject(), collidersToDisable);
    EncounterSupport::CollectColliders(GetGameObject(), monsterColliders);
}

void CeilingMonsterJumpscare::SetMonsterVisible(bool visible) {
    // Holds the requested visibility, whatever the lists contain, and is what UpdateLookTrigger
    // goes by.
    isMonsterVisible = visible;
    // A monster without renderers searches its hierarchy again on every call.
    if (renderersToHide.empty())
        CacheHideTargets();
    const bool keptOwnObject = EncounterSupport::ApplyVisibility(*this, visualRoot.Get(), visible, true,
                                                                 renderersToHide, collidersToDisable);
    // The UV gate calls this method every waiting frame, so the flag limits the warning to one. A
    // reset does not clear it.
    if (keptOwnObject && !warnedAboutSelfVisualRoot) {
        warnedAboutSelfVisualRoot = true;
        Log::Warning(EncounterSupport::MessagePrefix(ClassName, *this) +
                         " has Visual Root assigned to the same scene object as the script. Keeping the object "
                         "active and toggling only renderers and colliders so the UV reveal can still work.",
                     this);
    }
}

// Checked before each SetFloat, so a blank or unknown parameter name leads to the playback speed
// in BeginCrawl and to no write in ResetState.
bool CeilingMonsterJumpscare::HasAnimatorParameter(std::string_view parameterName,
                                                   AnimatorControllerParameterType parameterType) const {
    return EncounterSupport::HasAnimatorParameter(animator.Get(), parameterName, parameterType);
}

void CeilingMonsterJumpscare::EnsureAudioSource() {
    // A source set in the scene is used as it is; only one found or added here is set up.
    if (audioSource)
        return;
    // A source already on the object is preferred over adding a second one.
    AudioSource* source = GetGameObject().GetComponent<AudioSource>();
    if (!source)
        source = &GetGameObject().AddComponent<AudioSource>();
    source->playOnAwake = false;
    EncounterSupport::ApplySpatialSettings(*source, BodySoundSettings);
    audioSource = source;
}

void CeilingMonsterJumpscare::EnsureUvRevealAudioSource() {
    // The first test is needed because two empty references would compare equal. A shared source
    // is dropped here and replaced by a child below, since a reverb on it would colour the bone
    // crack as well.
    if (uvRevealAudioSource && uvRevealAudioSource == audioSource) {
        if (!warnedAboutSharedUvRevealSource) {
            warnedAboutSharedUvRevealSource = true;
            Log::Warning(EncounterSupport::MessagePrefix(ClassName, *this) +
                             " had Uv Reveal Audio Source assigned to the same source as the main monster audio. "
                             "Creating a separate 2D reveal source so reverb only affects the UV stinger.",
                         this);
        }
        uvRevealAudioSource.Reset();
    }
    if (!uvRevealAudioSource)
        uvRevealAudioSource = CreateChildAudioSource("UvRevealAudio");
    // Set in either case by now, so it needs no null test. Unlike the bone-crack source, one
    // assigned in the scene is configured too: its spatial blend and doppler are overwritten.
    AudioSource& source = *uvRevealAudioSource;
    source.playOnAwake = false;
    // The stinger is the player's own shock, heard the same wherever the head is.
    source.spatialBlend = 0.0f;
    source.dopplerLevel = 0.0f;
}

// Keeps footsteps on a source of their own: StopFootsteps stops the whole source, and looping is
// set on it, so sharing would cut off or repeat the other sounds. Must run after the other two
// sources are settled.
void CeilingMonsterJumpscare::EnsureFootstepAudioSource() {
    if (footstepAudioSource && (footstepAudioSource == audioSource || footstepAudioSource == uvRevealAudioSource)) {
        if (!warnedAboutSharedFootstepSource) {
            warnedAboutSharedFootstepSource = true;
            Log::Warning(EncounterSupport::MessagePrefix(ClassName, *this) +
                             " had Footstep Audio Source sharing another sound channel. Creating a separate "
                             "footstep source so volume, looping, and reverb stay independent.",
                         this);
        }
        footstepAudioSource.Reset();
    }
    if (!footstepAudioSource)
        footstepAudioSource = CreateChildAudioSource("FootstepAudio");
    AudioSource& source = *footstepAudioSource;
    source.playOnAwake = false;
    // StartFootsteps sets this again, so a change to loopFootsteps after creation takes effect
    // with the next crawl.
    source.loop = loopFootsteps;
    EncounterSupport::ApplySpatialSettings(source, BodySoundSettings);
}

// The child hangs below the monster, so its sound moves along with the crawl. For an object named
// Monster and the suffix FootstepAudio the child is called Monster_FootstepAudio.
AudioSource* CeilingMonsterJumpscare::CreateChildAudioSource(const std::string& childSuffix) {
    return &EncounterSupport::CreateChildAudioSource(GetTransform(), ObjectName() + "_" + childSuffix);
}

// The three reverb methods run only from OnCreate, so this class does not pass on a preset changed
// later. An empty filter reference is handed over to be filled.
void CeilingMonsterJumpscare::EnsureBoneCrackReverb() {
    EncounterSupport::EnsureReverb(audioSource.Get(), boneCrackReverbFilter, boneCrackReverbPreset);
}

void CeilingMonsterJumpscare::EnsureUvRevealReverb() {
    EncounterSupport::EnsureReverb(uvRevealAudioSource.Get(), uvRevealReverbFilter, uvRevealReverbPreset);
}

void CeilingMonsterJumpscare::EnsureFootstepReverb() {
    EncounterSupport::EnsureReverb(footstepAudioSource.Get(), footstepReverbFilter, footstepReverbPreset);
}

// ---- registration ----

void CeilingMonsterJumpscare::Reflect(TypeBuilder<CeilingMonsterJumpscare>& type) {
    using C = CeilingMonsterJumpscare;
    const std::string references = "References", uv = "UV Reveal", look = "Look Trigger", spin = "Head Spin",
                      crawl = "Crawl Animation", steps = "Escape Footsteps", path = "Escape Path",
                      disappear = "Disappear Rules";
    // One list of names serves the three reverb presets, so they offer the same choices.
    const auto presets = AudioReverbPresetNames();
    // The limits are declared here only; the methods above do not clamp the fields. The lower
    // bound on headSpinDuration matters because HeadSpinSequence divides by it. The numbers given
    // for the state further down repeat the JumpscareState values and must change together with
    // the enum.
    type.Field("playerView", &C::playerView, {.group = references})
        .Field("animator", &C::animator, {.group = references})
        .Field("headBone", &C::headBone, {.group = references})
        .Field("audioSource", &C::audioSource, {.group = references})
        .Field("boneCrackReverbFilter", &C::boneCrackReverbFilter, {.group = references})
        .Field("uvRevealAudioSource", &C::uvRevealAudioSource, {.group = references})
        .Field("uvRevealReverbFilter", &C::uvRevealReverbFilter, {.group = references})
        .Field("footstepAudioSource", &C::footstepAudioSource, {.group = references})
        .Field("footstepReverbFilter", &C::footstepReverbFilter, {.group = references})
        .Field("uvFlashlight", &C::uvFlashlight, {.group = references})
        .Field("uvRevealPoint", &C::uvRevealPoint, {.group = references})
        .Field("visualRoot", &C::visualRoot, {.group = references})
        .Field("renderersToHide", &C::renderersToHide, {.group = references})
        .Field("collidersToDisable", &C::collidersToDisable, {.group = references})
        .Field("requireUvRevealBeforeTrigger", &C::requireUvRevealBeforeTrigger, {.group = uv})
        .Field("uvRevealThreshold", &C::uvRevealThreshold, {.group = uv, .limit = FieldLimit::Range(0, 1)})
        .Field("hideAgainWhenUvLeaves", &C::hideAgainWhenUvLeaves, {.group = uv})
        .AssetField<AudioClip>("uvRevealSound", &C::uvRevealSound, {.group = uv})
        .Field("revealActivatedObject", &C::revealActivatedObject, {.group = uv})
        .Field("uvRevealVolume", &C::uvRevealVolume, {.group = uv, .limit = FieldLimit::Range(0, 1)})
        .EnumField("uvRevealReverbPreset", &C::uvRevealReverbPreset, presets, {.group = uv})
        .Field("triggerDistance", &C::triggerDistance, {.group = look, .limit = FieldLimit::Min(0.1)})
        .Field("triggerViewAngle", &C::triggerViewAngle, {.group = look, .limit = FieldLimit::Range(1, 180)})
        .Field("lookHoldTime", &C::lookHoldTime, {.group = look, .limit = FieldLimit::Min(0)})
        .Field("requireLineOfSight", &C::requireLineOfSight, {.group = look})
        .LayerMaskField("occlusionMask", &C::occlusionMask, {.group = look})
        .AssetField<AudioClip>("boneCrackSound", &C::boneCrackSound, {.group = spin})
        .Field("headSpinLocalAxis", &C::headSpinLocalAxis, {.group = spin})
        .Field("headSpinDegrees", &C::headSpinDegrees, {.group = spin})
        .Field("headSpinDuration", &C::headSpinDuration, {.group = spin, .limit = FieldLimit::Min(0.01)})
        .Field("headSpinCurve", &C::headSpinCurve, {.group = spin})
        .Field("boneCrackVolume", &C::boneCrackVolume, {.group = spin, .limit = FieldLimit::Range(0, 1)})
        .EnumField("boneCrackReverbPreset", &C::boneCrackReverbPreset, presets, {.group = spin})
        .Field("crawlTriggerName", &C::crawlTriggerName, {.group = crawl})
        .Field("crawlSpeedFloatName", &C::crawlSpeedFloatName, {.group = crawl})
        .Field("crawlAnimationSpeed", &C::crawlAnimationSpeed, {.group = crawl})
        .AssetField<AudioClip>("footstepSound", &C::footstepSound, {.group = steps})
        .Field("footstepVolume", &C::footstepVolume, {.group = steps, .limit = FieldLimit::Range(0, 1)})
        .EnumField("footstepReverbPreset", &C::footstepReverbPreset, presets, {.group = steps})
        .Field("loopFootsteps", &C::loopFootsteps, {.group = steps})
        .Field("footstepRepeatInterval", &C::footstepRepeatInterval, {.group = steps, .limit = FieldLimit::Min(0.01)})
        .Field("escapeWaypoints", &C::escapeWaypoints, {.group = path})
        .Field("appendDynamicBehindPlayerTarget", &C::appendDynamicBehindPlayerTarget, {.group = path})
        .Field("behindPlayerDistance", &C::behindPlayerDistance, {.group = path, .limit = FieldLimit::Min(0.1)})
        .Field("sideOffset", &C::sideOffset, {.group = path})
        .Field("heightOffset", &C::heightOffset, {.group = path})
        .Field("preserveCurrentHeight", &C::preserveCurrentHeight, {.group = path})
        .Field("crawlMoveSpeed", &C::crawlMoveSpeed, {.group = path, .limit = FieldLimit::Min(0.01)})
        .Field("turnSpeed", &C::turnSpeed, {.group = path, .limit = FieldLimit::Min(0.01)})
        .Field("waypointReachDistance", &C::waypointReachDistance, {.group = path, .limit = FieldLimit::Min(0.01)})
        .Field("disappearWhenOutOfSight", &C::disappearWhenOutOfSight, {.group = disappear})
        .Field("escapeVisibleAngle", &C::escapeVisibleAngle, {.group = disappear, .limit = FieldLimit::Range(1, 180)})
        .Field("minimumCrawlTimeBeforeDisappear", &C::minimumCrawlTimeBeforeDisappear,
               {.group = disappear, .limit = FieldLimit::Min(0)})
        .Field("forcedDisappearAfter", &C::forcedDisappearAfter, {.group = disappear, .limit = FieldLimit::Min(0)})
        .Operation("ResetJumpscare", &C::ResetJumpscare)
        .State("state", &C::State,
               {{"WaitingForLook", 0}, {"SpinningHead", 1}, {"CrawlingAway", 2}, {"Finished", 3}})
        .State("HasFinished", &C::HasFinished)
        .State("isMonsterVisible", &C::IsMonsterVisible)
        .SinglePerObject();
}

} // namespace bl
