/*
 * Runs a scripted ending once a door lock is open. OnUpdate polls the lock while state is
 * WaitingForUnlock, then starts RunSequence, a coroutine that steps through the states and awaits
 * DragAwayFromPlayer and FadeEndingOverlay as nested sequences. The setup methods fill in what is
 * still empty and can be repeated, which OnCreate and ResetSequence both rely on. References have
 * to be resolved first, because the movement root, the audio sources and the overlay are built
 * from them. A reset returns the character to the pose cached at creation.
 */
#include "game/DoorUnlockStorySequence.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "game/EncounterSupport.h"
#include "engine/assembly/ViewFadeOverlay.h"
#include "game/SocketDoorLock.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace bl {

namespace {

// An empty text counts as blank too, since all_of is true for an empty range.
bool IsBlank(std::string_view text) {
    // The cast is needed because isspace is undefined for negative values, which a plain char may
    // hold.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

} // namespace

// The order matters: the references decide which transform EnsureMovementRoot picks, and
// CacheStartPose reads that transform. The pose is cached here and nowhere else, so a later reset
// returns to the pose at creation, not to the one at the last enable.
void DoorUnlockStorySequence::OnCreate() {
    ResolveReferences();
    EnsureMovementRoot();
    CacheStartPose();
    EnsureAudioSources();
    EnsureEndingOverlay();
    SetEndingLogoVisible(false);
    ApplyEndingOverlayAlpha(0.0f);
}

void DoorUnlockStorySequence::OnEnable() {
    ResetSequence();
}

// The chain is stopped before the sounds and the overlay are cleared, so that no later step can
// bring them back. The character stays where the drag left it and state keeps its value;
// ResetSequence restores both on the next enable.
void DoorUnlockStorySequence::OnDisable() {
    StopRunningSequence();
    StopAudio(suspenseAudioSource.Get());
    StopAudio(voiceAudioSource.Get());
    StopAudio(endingAudioSource.Get());
    SetEndingLogoVisible(false);
    endingOverlayAlpha = 0.0f;
    ApplyEndingOverlayAlpha(0.0f);
}

// The view is looked up on every update and in every state, so a camera that appears late can
// still be picked up before the drag and the fade need it.
void DoorUnlockStorySequence::OnUpdate(const Clock& /*clock*/) {
    ResolvePlayerViewIfNeeded();
    if (state != SequenceState::WaitingForUnlock)
        return;
    // What counts is that the lock is open now, not the moment it opens: after a ResetSequence
    // with the lock still open, the next update starts the ending again.
    const SocketDoorLock* lock = doorLock.Get();
    if (lock && lock->IsUnlocked())
        StartSequence();
}

// Both conditions prevent a second run: the handle while the routine is live, the state once the
// routine has finished and dropped its handle.
void DoorUnlockStorySequence::StartSequence() {
    if (sequenceRoutine.IsRunning() || state != SequenceState::WaitingForUnlock)
        return;
    // The qualified name is required because this class declares its own StartSequence, which
    // hides the one in Component that takes a routine.
    sequenceRoutine = Component::StartSequence(RunSequence());
}

void DoorUnlockStorySequence::StopRunningSequence() {
    // The drag and the fade are sequences this one waits on, and the only others the component
    // runs: stopping all ends the whole chain where it is.
    if (sequenceRoutine.IsRunning())
        StopAllSequences();
    sequenceRoutine = {};
}

// Stopping comes first, otherwise a live drag or fade would write over the restored pose and the
// cleared overlay on its next frame. The setup calls are repeated to pick up references that were
// absent earlier; those already set are kept.
void DoorUnlockStorySequence::ResetSequence() {
    StopRunningSequence();
    ResolveReferences();
    EnsureMovementRoot();
    EnsureAudioSources();
    EnsureEndingOverlay();
    RestoreStartPose();
    StopAudio(suspenseAudioSource.Get());
    StopAudio(voiceAudioSource.Get());
    StopAudio(endingAudioSource.Get());
    SetEndingLogoVisible(false);
    endingOverlayAlpha = 0.0f;
    ApplyEndingOverlayAlpha(0.0f);
    state = SequenceState::WaitingForUnlock;
}

// A delay of zero skips its co_await altogether, so the next step follows in the same frame. With
// the default values the timeline is 3 s of suspense, the breathing clip's length, scream and
// trigger together, about 1.6 s of drag, a 2 s pause, a 1 s fade and 5 s of logo before the scene
// load.
Sequence DoorUnlockStorySequence::RunSequence() {
    state = SequenceState::WaitingForVoiceline;
    PlayClip(suspenseAudioSource.Get(), suspenseSound, suspenseVolume);
    if (voicelineDelayAfterUnlock > 0.0f)
        co_await Seconds(voicelineDelayAfterUnlock);

    state = SequenceState::PlayingVoiceline;
    // Without a breathing clip the ending goes straight on to the scream.
    if (breathingVoiceline) {
        PlayClip(voiceAudioSource.Get(), breathingVoiceline, breathingVoicelineVolume);
        // The pause keeps the line's length even without a source to play it on.
        co_await Seconds(breathingVoiceline->Length());
    }
    // The trigger fires before the lead-in, so the animation can begin before the character moves.
    // The scream uses the same source as the breathing line, whose full length has passed by now.
    TriggerDraggedAnimation();
    PlayClip(voiceAudioSource.Get(), screamVoiceline, screamVoicelineVolume);
    if (dragMovementLeadIn > 0.0f)
        co_await Seconds(dragMovementLeadIn);

    state = SequenceState::DraggingAway;
    // Waits for the whole drag. Without a movement root or a player view the drag returns at once
    // and the ending carries on.
    co_await Component::StartSequence(DragAwayFromPlayer());
    if (delayAfterDragBeforeFade > 0.0f)
        co_await Seconds(delayAfterDragBeforeFade);

    state = SequenceState::ShowingEnding;
    // The logo and the ending sound wait for the complete fade. If no overlay could be built the
    // fade returns at once, and they follow without it.
    co_await Component::StartSequence(FadeEndingOverlay(1.0f, endingFadeDuration));
    SetEndingLogoVisible(true);
    PlayClip(endingAudioSource.Get(), endingSound, endingSoundVolume);
    if (endingScreenDuration > 0.0f)
        co_await Seconds(endingScreenDuration);

    TryLoadMainMenuScene();
    // The routine drops its own handle just before it ends; Finished then keeps OnUpdate from
    // starting another run until a reset.
    sequenceRoutine = {};
    state = SequenceState::Finished;
}

// The ending continues whatever happens here. A missing animator or a blank name is accepted
// silently, while a name that the animator lacks as a trigger gives a warning.
void DoorUnlockStorySequence::TriggerDraggedAnimation() {
    Animator* animator = characterAnimator.Get();
    if (!animator || IsBlank(draggedTriggerName))
        return;
    if (HasAnimatorParameter(animator, draggedTriggerName, AnimatorControllerParameterType::Trigger)) {
        animator->ResetTrigger(draggedTriggerName);
        animator->SetTrigger(draggedTriggerName);
        return;
    }
    Log::Warning("DoorUnlockStorySequence on '" + ObjectName() + "' could not find Animator trigger '" +
                     draggedTriggerName + "' on '" + animator->ObjectName() + "'.",
                 this);
}

// The path is fixed when the drag starts, so a player who moves later does not bend it. Example:
// with the character at (2, 0, 0) and the view at (0, 1.6, 0) the direction is (1, 0, 0), and a
// dragDistance of 3 puts the end at (5, 0, 0).
Sequence DoorUnlockStorySequence::DragAwayFromPlayer() {
    Transform* root = movementRoot.Get();
    const Transform* view = playerView.Get();
    if (!root || !view)
        co_return;
    const Vector3 start = root->Position();
    const Vector3 viewPosition = view->Position();
    Vector3 direction(start.x - viewPosition.x, 0.0f, start.z - viewPosition.z);
    // Straight below or above the head the horizontal direction means nothing: push the
    // character along the reverse of the view instead, vertical part included.
    if (direction.x * direction.x + direction.z * direction.z <= 0.0001f)
        direction = -view->Forward();
    direction = math::Normalize(direction);
    Vector3 end = start + direction * dragDistance;
    // This matters only for the reversed view direction, which may have a vertical part; the usual
    // direction has y = 0 and ends at the starting height anyway.
    if (keepCharacterHeight)
        end.y = start.y;
    // The inner minimum prevents a division by zero, the outer one keeps the duration positive for
    // the loop and for elapsed / duration. With the defaults, 3 / 1.75 gives about 1.71 s.
    const float duration = std::max(dragDistance / std::max(dragMoveSpeed, 0.01f), 0.01f);
    const Quaternion facing = math::LookRotation(direction, math::Up());

    float elapsed = 0.0f;
    while (elapsed < duration) {
        // The transform may be destroyed while the routine is suspended, so the pointer is fetched
        // again each frame and not kept across the co_await.
        root = movementRoot.Get();
        if (!root)
            co_return;
        const float step = GetWorld().GetClock().deltaTime;
        elapsed += step;
        const float t = math::Clamp01(elapsed / duration);
        // Clamping the curve's result keeps the character between start and end even if the curve
        // overshoots. With the default ease, t = 0.25 gives 3 × 0.0625 − 2 × 0.015625 ≈ 0.156,
        // which is 0.47 m of a 3 m drag.
        const float c = math::Clamp01(dragMoveCurve.Evaluate(t));
        // Computed from the fixed start and not added to the current position, so uneven frame
        // times cause no drift.
        root->SetPosition(start + (end - start) * c);
        // The exponential ties the turn to elapsed time, not to the number of frames: at a rate of
        // 8 and a step of 1/60 s, about 12.5% of the remaining angle is closed per frame. Nothing
        // completes the turn after the loop, so a short drag can end with the character only
        // partly turned.
        if (rotateTowardsDragDirection)
            root->SetRotation(math::Slerp(root->Rotation(), facing, 1.0f - std::exp(-dragTurnSpeed * step)));
        // Cuts off the slow end of the ease. With the defaults the last 0.05 m of 3 m is reached
        // at t ≈ 0.92, after about 1.58 s.
        if (glm::length(root->Position() - end) <= dragReachDistance)
            break;
        co_await NextFrame{};
    }
    // Lands exactly on the end, whether the loop broke off early, ran out of time or used a curve
    // that does not finish at 1.
    if (Transform* live = movementRoot.Get())
        live->SetPosition(end);
}

// A scene that cannot be loaded gives only a warning: RunSequence still reaches Finished, and the
// overlay and logo stay up.
void DoorUnlockStorySequence::TryLoadMainMenuScene() {
    if (!loadMainMenuAfterEnding || IsBlank(mainMenuSceneName))
        return;
    SceneManager& scenes = GetWorld().Scenes();
    if (scenes.CanLoad(mainMenuSceneName)) {
        scenes.LoadScene(mainMenuSceneName);
        return;
    }
    Log::Warning("DoorUnlockStorySequence on '" + ObjectName() + "' could not load main menu scene '" +
                     mainMenuSceneName + "'. Add it to Build Settings after you create it.",
                 this);
}

// Only empty references are filled. Root and animator can each be derived from the other; with
// neither set, both stay empty and nothing is dragged. A root taken from the animator shares its
// object, which makes EnsureMovementRoot create a parent.
void DoorUnlockStorySequence::ResolveReferences() {
    if (!doorLock)
        doorLock = EncounterSupport::FindFirstOnActiveObject<SocketDoorLock>(GetWorld());
    ResolvePlayerViewIfNeeded();
    if (!characterRoot && characterAnimator)
        characterRoot = &characterAnimator->GetTransform();
    if (!characterAnimator && characterRoot)
        characterAnimator =
            EncounterSupport::FindInActiveDescendants<Animator>(characterRoot->GetGameObject());
}

void DoorUnlockStorySequence::ResolvePlayerViewIfNeeded() {
    EncounterSupport::ResolvePlayerView(GetWorld(), playerView, playerCamera);
}

// Chooses the transform that the drag moves. An animator on another object, such as a child,
// leaves the root free to be moved directly. Once movementRoot is set this does nothing, so
// repeated resets do not stack up parents.
void DoorUnlockStorySequence::EnsureMovementRoot() {
    Transform* root = characterRoot.Get();
    if (!root || movementRoot)
        return;
    const Animator* animator = characterAnimator.Get();
    if (!animator || &animator->GetTransform() != root) {
        movementRoot = root;
        return;
    }
    // The animator poses the character root itself; the drag moves a parent so that the two
    // never write the same transform.
    GameObject& created = GetWorld().CreateObject(root->GetGameObject().Name() + "_MovementRoot",
                                                        root->GetGameObject().GetScene());
    // The new parent takes over the character's place in the hierarchy and its world pose before
    // the character is attached. In the reverse order, placing the parent would carry the
    // character along.
    Transform& parent = created.GetTransform();
    parent.SetParent(root->Parent(), false);
    parent.SetLocalPosition(Vector3(0.0f));
    parent.SetLocalRotation(math::Identity());
    parent.SetPositionAndRotation(root->Position(), root->Rotation());
    parent.SetLocalScale(Vector3(1.0f));
    root->SetParent(&parent, true);
    movementRoot = &parent;
    createdRuntimeMovementRoot = true;
    Log::Info("DoorUnlockStorySequence on '" + ObjectName() + "' created a runtime movement root for '" +
                  root->GetGameObject().Name() +
                  "' so dragged movement does not fight the animated root transform.",
              this);
}

// Takes the world pose of the movement root, the same transform that the drag moves and
// RestoreStartPose writes.
void DoorUnlockStorySequence::CacheStartPose() {
    if (const Transform* root = movementRoot.Get()) {
        startPosition = root->Position();
        startRotation = root->Rotation();
    }
}

void DoorUnlockStorySequence::RestoreStartPose() {
    if (Transform* root = movementRoot.Get())
        root->SetPositionAndRotation(startPosition, startRotation);
}

// The settings are applied on every call, also to sources assigned in the scene, so a changed 2D
// flag takes effect at the next reset.
void DoorUnlockStorySequence::EnsureAudioSources() {
    if (!suspenseAudioSource)
        suspenseAudioSource = CreateOrReuseAudioSource("SuspenseAudio", &GetTransform());
    // On the character's object the voice moves along with the drag; without a character it falls
    // back to this object.
    if (!voiceAudioSource) {
        Transform* character = characterRoot.Get();
        voiceAudioSource =
            CreateOrReuseAudioSource("CharacterVoiceAudio", character ? character : &GetTransform());
    }
    if (!endingAudioSource)
        endingAudioSource = CreateOrReuseAudioSource("EndingAudio", &GetTransform());
    ConfigureAudioSource(suspenseAudioSource.Get(), suspenseIs2D ? 0.0f : 1.0f);
    ConfigureAudioSource(voiceAudioSource.Get(), 1.0f);
    ConfigureAudioSource(endingAudioSource.Get(), endingSoundIs2D ? 0.0f : 1.0f);
}

AudioSource* DoorUnlockStorySequence::CreateOrReuseAudioSource(const std::string& childName,
                                                               Transform* parent) {
    if (!parent)
        return nullptr;
    // An existing source is shared, not doubled, so calls with the same parent can return the same
    // one.
    if (AudioSource* existing = parent->GetGameObject().GetComponent<AudioSource>())
        return existing;
    return &EncounterSupport::CreateChildAudioSource(*parent, childName);
}

void DoorUnlockStorySequence::ConfigureAudioSource(AudioSource* source, float spatialBlend) {
    if (!source)
        return;
    source->playOnAwake = false;
    source->loop = false;
    EncounterSupport::ApplySpatialSettings(*source, {.spatialBlend = spatialBlend,
                                                     .dopplerLevel = 0.0f,
                                                     .minDistance = 0.1f,
                                                     .maxDistance = 12.0f,
                                                     .rolloffMode = AudioRolloffMode::Logarithmic});
}

void DoorUnlockStorySequence::PlayClip(AudioSource* source, const std::shared_ptr<const AudioClip>& clip,
                                       float volume) {
    if (source && clip)
        source->PlayOneShot(clip, volume);
}

void DoorUnlockStorySequence::StopAudio(AudioSource* source) {
    if (source && EncounterSupport::IsSounding(*source))
        source->Stop();
}

bool DoorUnlockStorySequence::HasAnimatorParameter(const Animator* animator, std::string_view parameterName,
                                                   AnimatorControllerParameterType parameterType) {
    return EncounterSupport::HasAnimatorParameter(animator, parameterName, parameterType);
}

// Without a player view this returns quietly. FadeEndingOverlay calls it again, so a view found
// later can still get its overlay.
void DoorUnlockStorySequence::EnsureEndingOverlay() {
    Transform* view = playerView.Get();
    if (!view)
        return;
    std::string error;
    if (!endingOverlay.Ensure(GetWorld(), *view, "DoorUnlockEndingOverlay", "DoorUnlockEndingOverlayMaterial",
                              endingFadeColor, error)) {
        Log::Error("DoorUnlockStorySequence on '" + ObjectName() +
                       "' could not find a usable transparent shader for the ending fade overlay.",
                   this);
        return;
    }
    UpdateEndingOverlayPlacement();
}

void DoorUnlockStorySequence::UpdateEndingOverlayPlacement() {
    endingOverlay.Place(playerCamera.Get(), endingOverlayDistance, endingOverlayPadding);
}

// Does not store the alpha. Callers keep endingOverlayAlpha in step themselves, since the next
// fade starts from it and OnValidate reuses it.
void DoorUnlockStorySequence::ApplyEndingOverlayAlpha(float alpha) {
    endingOverlay.Apply(endingFadeColor, alpha);
}

// Fades linearly from the current opacity, not from zero. From 0 to 1 over 1 s, an elapsed time of
// 0.25 s gives an alpha of 0.25.
Sequence DoorUnlockStorySequence::FadeEndingOverlay(float targetAlpha, float duration) {
    EnsureEndingOverlay();
    if (!endingOverlay.Renderer())
        co_return;
    UpdateEndingOverlayPlacement();
    const float start = endingOverlayAlpha;
    if (duration > 0.0f) {
        float elapsed = 0.0f;
        while (elapsed < duration) {
            elapsed += GetWorld().GetClock().deltaTime;
            const float t = math::Clamp01(elapsed / duration);
            endingOverlayAlpha = start + (targetAlpha - start) * t;
            ApplyEndingOverlayAlpha(endingOverlayAlpha);
            co_await NextFrame{};
        }
    }
    // Covers a duration of zero, for which the loop is skipped, and leaves the stored alpha
    // exactly on the target.
    endingOverlayAlpha = targetAlpha;
    ApplyEndingOverlayAlpha(endingOverlayAlpha);
}

void DoorUnlockStorySequence::SetEndingLogoVisible(bool visible) {
    if (GameObject* logo = endingLogoRoot.Get())
        logo->SetActive(visible);
}

void DoorUnlockStorySequence::OnValidate() {
    endingFadeDuration = std::max(endingFadeDuration, 0.01f);
    endingOverlayDistance = std::max(endingOverlayDistance, 0.02f);
    endingOverlayPadding = std::max(endingOverlayPadding, 0.0f);
    // There is no material until the overlay is built. Using the current alpha lets the colour be
    // edited in the middle of a fade without a jump in opacity.
    Material* material = endingOverlay.OverlayMaterial();
    if (material && material->HasProperty(Material::ColorId()))
        material->SetColor(
            Material::ColorId(), Color(endingFadeColor.r, endingFadeColor.g, endingFadeColor.b, endingOverlayAlpha));
}

void DoorUnlockStorySequence::Reflect(TypeBuilder<DoorUnlockStorySequence>& type) {
    using D = DoorUnlockStorySequence;
    const std::string dependencies = "Dependencies", suspense = "Suspense Audio", voice = "Voicelines",
                      animation = "Animation", drag = "Dragged Movement", ending = "Ending Screen";
    // The numbers in the state list below have to match the SequenceState values. The limits of
    // endingFadeDuration, endingOverlayDistance and endingOverlayPadding repeat the minimums in
    // OnValidate, so change both together.
    type.Field("doorLock", &D::doorLock, {.group = dependencies})
        .Field("playerView", &D::playerView, {.group = dependencies})
        .Field("characterRoot", &D::characterRoot, {.group = dependencies})
        .Field("characterAnimator", &D::characterAnimator, {.group = dependencies})
        .Field("suspenseAudioSource", &D::suspenseAudioSource, {.group = suspense})
        .AssetField<AudioClip>("suspenseSound", &D::suspenseSound, {.group = suspense})
        .Field("suspenseVolume", &D::suspenseVolume, {.group = suspense, .limit = FieldLimit::Range(0, 1)})
        .Field("suspenseIs2D", &D::suspenseIs2D, {.group = suspense})
        .Field("voiceAudioSource", &D::voiceAudioSource, {.group = voice})
        .AssetField<AudioClip>("breathingVoiceline", &D::breathingVoiceline,
                               {.group = voice})
        .Field("voicelineDelayAfterUnlock", &D::voicelineDelayAfterUnlock,
               {.group = voice, .limit = FieldLimit::Min(0)})
        .Field("breathingVoicelineVolume", &D::breathingVoicelineVolume,
               {.group = voice, .limit = FieldLimit::Range(0, 1)})
        .AssetField<AudioClip>("screamVoiceline", &D::screamVoiceline, {.group = voice})
        .Field("screamVoicelineVolume", &D::screamVoicelineVolume,
               {.group = voice, .limit = FieldLimit::Range(0, 1)})
        .Field("draggedTriggerName", &D::draggedTriggerName, {.group = animation})
        .Field("dragMovementLeadIn", &D::dragMovementLeadIn,
               {.group = animation, .limit = FieldLimit::Min(0)})
        .Field("dragDistance", &D::dragDistance, {.group = drag, .limit = FieldLimit::Min(0.05)})
        .Field("dragMoveSpeed", &D::dragMoveSpeed, {.group = drag, .limit = FieldLimit::Min(0.05)})
        .Field("dragMoveCurve", &D::dragMoveCurve, {.group = drag})
        .Field("keepCharacterHeight", &D::keepCharacterHeight, {.group = drag})
        .Field("dragReachDistance", &D::dragReachDistance, {.group = drag, .limit = FieldLimit::Min(0.01)})
        .Field("rotateTowardsDragDirection", &D::rotateTowardsDragDirection, {.group = drag})
        .Field("dragTurnSpeed", &D::dragTurnSpeed, {.group = drag, .limit = FieldLimit::Min(0.01)})
        .Field("delayAfterDragBeforeFade", &D::delayAfterDragBeforeFade,
               {.group = ending, .limit = FieldLimit::Min(0)})
        .Field("endingFadeDuration", &D::endingFadeDuration,
               {.group = ending, .limit = FieldLimit::Min(0.01)})
        .Field("endingFadeColor", &D::endingFadeColor, {.group = ending})
        .Field("endingLogoRoot", &D::endingLogoRoot, {.group = ending})
        .Field("endingAudioSource", &D::endingAudioSource, {.group = ending})
        .AssetField<AudioClip>("endingSound", &D::endingSound, {.group = ending})
        .Field("endingSoundVolume", &D::endingSoundVolume,
               {.group = ending, .limit = FieldLimit::Range(0, 1)})
        .Field("endingSoundIs2D", &D::endingSoundIs2D, {.group = ending})
        .Field("endingScreenDuration", &D::endingScreenDuration,
               {.group = ending, .limit = FieldLimit::Min(0)})
        .Field("loadMainMenuAfterEnding", &D::loadMainMenuAfterEnding, {.group = ending})
        .Field("mainMenuSceneName", &D::mainMenuSceneName, {.group = ending})
        .Field("endingOverlayDistance", &D::endingOverlayDistance,
               {.group = ending, .limit = FieldLimit::Min(0.02)})
        .Field("endingOverlayPadding", &D::endingOverlayPadding,
               {.group = ending, .limit = FieldLimit::Min(0)})
        .Operation("ResetSequence", &D::ResetSequence)
        .State("state", &D::State,
               {{"WaitingForUnlock", 0},
                {"WaitingForVoiceline", 1},
                {"PlayingVoiceline", 2},
                {"DraggingAway", 3},
                {"ShowingEnding", 4},
                {"Finished", 5}})
        .SinglePerObject();
}

} // namespace bl
