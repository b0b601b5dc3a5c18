/*
 * Drives a keyhole lock from XR events: a key entering the socket is checked and can be taken
 * over, a select or activate of the turn handle runs a turn animation over several frames, and its
 * end unlocks and triggers the door's animator. currentInsertedKey links the steps, since the
 * turn, the capture, the restore and the exit handler all read it. isTurning and isUnlocked keep a
 * second turn from starting. The rest rotation noted at creation is the base of each turn and
 * reset. Listeners exist only between enable and disable, and ResetLock takes the state back to
 * locked.
 */
#include "game/SocketDoorLock.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/xr/XRGrabInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "engine/xr/XRSimpleInteractable.h"
#include "engine/xr/XRSocketInteractor.h"
#include "game/EncounterSupport.h"

namespace bl {

// Fills in the references left unset and then puts the lock in its idle look, with the key model
// hidden and the handle off. The pivot has to be settled before its rotation is read, because that
// rotation becomes the rest pose for the lock's lifetime.
void SocketDoorLock::OnCreate() {
    if (!socketInteractor)
        socketInteractor = GetGameObject().GetComponent<XRSocketInteractor>();
    if (!keyTurnPivot) {
        // The socket's attach transform is its own transform when none is set, which is the
        // lock's transform too when both sit on one object.
        const XRSocketInteractor* socket = socketInteractor.Get();
        keyTurnPivot = socket ? &socket->GetAttachTransform() : &GetTransform();
    }
    const Transform* pivot = keyTurnPivot.Get();
    initialKeyTurnLocalRotation = pivot ? pivot->LocalRotation() : math::Identity();
    EnsureAudioSources();
    SetInsertedKeyVisualVisible(false);
    SetTurnInteractableEnabled(false);
}

XRGrabInteractable* SocketDoorLock::CurrentInsertedKey() const {
    return currentInsertedKey.Get();
}

void SocketDoorLock::OnEnable() {
    Subscribe();
}

void SocketDoorLock::OnDisable() {
    Unsubscribe();
    StopTurn();
}

// Each object is remembered as its listeners are added, because socketInteractor and
// turnInteractable are public and may point elsewhere by the time Unsubscribe runs. An unset
// reference is skipped, so the lock can work with only one of the two.
void SocketDoorLock::Subscribe() {
    if (XRSocketInteractor* socket = socketInteractor.Get()) {
        socket->selectEntered.Add(this, &SocketDoorLock::OnSocketSelectEntered);
        socket->selectExited.Add(this, &SocketDoorLock::OnSocketSelectExited);
        subscribedSocket_ = socket;
    }
    if (XRSimpleInteractable* turn = turnInteractable.Get()) {
        turn->selectEntered.Add(this, &SocketDoorLock::OnTurnSelected);
        turn->activated.Add(this, &SocketDoorLock::OnTurnActivated);
        subscribedTurn_ = turn;
    }
}

void SocketDoorLock::Unsubscribe() {
    if (XRSocketInteractor* socket = subscribedSocket_.Get()) {
        socket->selectEntered.Remove(this, &SocketDoorLock::OnSocketSelectEntered);
        socket->selectExited.Remove(this, &SocketDoorLock::OnSocketSelectExited);
    }
    if (XRSimpleInteractable* turn = subscribedTurn_.Get()) {
        turn->selectEntered.Remove(this, &SocketDoorLock::OnTurnSelected);
        turn->activated.Remove(this, &SocketDoorLock::OnTurnActivated);
    }
    subscribedSocket_.Reset();
    subscribedTurn_.Reset();
}

// A source that was assigned beforehand is kept, but it still gets the spatial settings below,
// which overwrite its own. Without a door animator both lookups use the lock's object, so a source
// already there serves for both sounds.
void SocketDoorLock::EnsureAudioSources() {
    if (!lockAudioSource)
        lockAudioSource = CreateOrReuseAudioSource("LockAudio", &GetTransform());
    if (!doorAudioSource) {
        Animator* door = doorAnimator.Get();
        doorAudioSource =
            CreateOrReuseAudioSource("DoorAudio", door ? &door->GetTransform() : &GetTransform());
    }
    ConfigureSpatialSource(lockAudioSource.Get());
    ConfigureSpatialSource(doorAudioSource.Get());
}

AudioSource* SocketDoorLock::CreateOrReuseAudioSource(const std::string& childName, Transform* parent) {
    if (!parent)
        return nullptr;
    if (AudioSource* existing = parent->GetGameObject().GetComponent<AudioSource>())
        return existing;
    return &EncounterSupport::CreateChildAudioSource(*parent, childName);
}

void SocketDoorLock::ConfigureSpatialSource(AudioSource* source) {
    if (!source)
        return;
    source->playOnAwake = false;
    source->loop = false;
    EncounterSupport::ApplySpatialSettings(*source, {.spatialBlend = 1.0f,
                                                     .dopplerLevel = 0.0f,
                                                     .minDistance = 0.1f,
                                                     .maxDistance = 10.0f,
                                                     .rolloffMode = AudioRolloffMode::Logarithmic});
}

void SocketDoorLock::PlayClip(AudioSource* source, const std::shared_ptr<const AudioClip>& clip,
                              float volume) {
    if (source && clip)
        source->PlayOneShot(clip, volume);
}

bool SocketDoorLock::HasAnimatorParameter(const Animator* animator, std::string_view parameterName,
                                          AnimatorControllerParameterType parameterType) {
    return EncounterSupport::HasAnimatorParameter(animator, parameterName, parameterType);
}

XRGrabInteractable* SocketDoorLock::ExtractGrabInteractable(XRBaseInteractable* interactable) {
    if (!interactable)
        return nullptr;
    return interactable->GetGameObject().GetComponentInParent<XRGrabInteractable>();
}

void SocketDoorLock::SetInsertedKeyVisualVisible(bool visible) {
    if (GameObject* visual = insertedKeyVisual.Get())
        visual->SetActive(visible);
}

void SocketDoorLock::SetTurnInteractableEnabled(bool enabled) {
    if (XRSimpleInteractable* turn = turnInteractable.Get())
        turn->SetEnabled(enabled);
}

// The key is tested for null first, so an unset requiredKey means that any key will do, not that
// an empty lock counts as filled. A required key is matched by identity: another key of the same
// kind is refused.
bool SocketDoorLock::HasAcceptedKeyInserted() const {
    const XRGrabInteractable* key = currentInsertedKey.Get();
    if (!key)
        return false;
    const XRGrabInteractable* required = requiredKey.Get();
    return !required || key == required;
}

void SocketDoorLock::OnSocketSelectEntered(const SelectEnterEventArgs& args) {
    // Stored before it is judged, because HasAcceptedKeyInserted and CaptureInsertedKeyIfNeeded
    // both read the field. A refused key is cleared again below, so outside this handler the field
    // holds accepted keys only.
    currentInsertedKey = ExtractGrabInteractable(args.interactableObject.Get());
    if (HasAcceptedKeyInserted()) {
        PlayClip(lockAudioSource.Get(), insertSound, insertVolume);
        CaptureInsertedKeyIfNeeded();
        // A key put into a lock that is already open leaves the handle off, as there is nothing
        // more to turn.
        SetTurnInteractableEnabled(!isUnlocked);
        return;
    }
    // A wrong key stays in the socket, which holds it; the lock ignores it.
    currentInsertedKey.Reset();
    SetTurnInteractableEnabled(false);
}

// Takes the key over in stages: note its parent, body and colliders, freeze the body, make the
// socket let go, then switch off the key's own parts. RestoreCapturedKeyIfNeeded undoes this from
// the saved fields, so a step added here needs its counterpart there. hasCapturedKey stops a
// second capture from overwriting the saved values with those of the frozen key.
void SocketDoorLock::CaptureInsertedKeyIfNeeded() {
    XRGrabInteractable* key = currentInsertedKey.Get();
    if (!captureKeyIntoLockOnInsert || !key || hasCapturedKey)
        return;
    GameObject& keyObject = key->GetGameObject();
    capturedKeyOriginalParent = keyObject.GetTransform().Parent();
    capturedKeyRigidbody = keyObject.GetComponent<Rigidbody>();
    std::vector<Collider*> colliders;
    keyObject.GetComponentsInChildren(colliders, true);
    capturedKeyColliders.assign(colliders.begin(), colliders.end());

    if (Rigidbody* body = capturedKeyRigidbody.Get()) {
        // Both flags are read before they are overwritten below; the restore hands these values
        // back to the body.
        capturedKeyOriginalKinematic = body->IsKinematic();
        capturedKeyOriginalUseGravity = body->UseGravity();
        body->SetLinearVelocity(Vector3(0.0f));
        body->SetAngularVelocity(Vector3(0.0f));
        body->SetKinematic(true);
        body->SetUseGravity(false);
    }

    XRSocketInteractor* socket = socketInteractor.Get();
    XRInteractionManager* manager = socket ? socket->RegisteredManager() : nullptr;
    // Falls back to the manager assigned on the socket when it is not registered with one. With
    // neither, the release is skipped and the socket stays enabled.
    if (socket && !manager)
        manager = socket->interactionManager.Get();
    if (socket && manager) {
        // Set before the request: the select-exited event it raises arrives nested, inside this
        // select-entered handler, and must not count as the key being pulled out.
        suppressNextSocketExit = true;
        // The nested exit event reaches OnSocketSelectExited, which uses up the flag and returns
        // early. currentInsertedKey therefore survives the release, and TryTurnKey still finds an
        // accepted key although the socket is empty.
        manager->SelectExit(*socket, *key);
        // Kept off until ResetLock, so that the emptied socket does not take this key back or
        // accept another.
        socket->SetEnabled(false);
    }

    for (const Ref<Collider>& entry : capturedKeyColliders)
        if (Collider* collider = entry.Get())
            collider->SetEnabled(false);
    key->SetEnabled(false);

    SetInsertedKeyVisualVisible(true);
    if (hideOriginalKeyOnInsert)
        keyObject.SetActive(false);
    hasCapturedKey = true;
}

// Finds the key through currentInsertedKey, so it must run before that field is cleared. Does
// nothing unless a capture took place.
void SocketDoorLock::RestoreCapturedKeyIfNeeded() {
    XRGrabInteractable* key = currentInsertedKey.Get();
    if (!hasCapturedKey || !key)
        return;
    GameObject& keyObject = key->GetGameObject();
    if (hideOriginalKeyOnInsert)
        keyObject.SetActive(true);
    key->SetEnabled(true);
    SetInsertedKeyVisualVisible(false);
    for (const Ref<Collider>& entry : capturedKeyColliders)
        if (Collider* collider = entry.Get())
            collider->SetEnabled(true);
    if (Rigidbody* body = capturedKeyRigidbody.Get()) {
        body->SetKinematic(capturedKeyOriginalKinematic);
        body->SetUseGravity(capturedKeyOriginalUseGravity);
    }
    keyObject.GetTransform().SetParent(capturedKeyOriginalParent.Get(), true);
    // Clears a flag that no exit event has used up; left set, it would swallow the next real
    // removal of a key.
    suppressNextSocketExit = false;
    hasCapturedKey = false;
    capturedKeyRigidbody.Reset();
    capturedKeyColliders.clear();
    capturedKeyOriginalParent.Reset();
}

void SocketDoorLock::OnSocketSelectExited(const SelectExitEventArgs& args) {
    XRGrabInteractable* leaving = ExtractGrabInteractable(args.interactableObject.Get());
    // The null test matters because currentInsertedKey may be empty too, and two nulls would
    // compare equal. A refused key also ends here, since it was never kept as the current one.
    if (!leaving || leaving != currentInsertedKey.Get())
        return;
    if (suppressNextSocketExit) {
        suppressNextSocketExit = false;
        return;
    }
    currentInsertedKey.Reset();
    // Once the lock is open, taking the key out only forgets it; the pivot stays at its turned
    // angle.
    if (isUnlocked)
        return;
    // The turn has to stop before the pivot is put back, or its next frame would rotate the pivot
    // again and go on to open the door without a key.
    StopTurn();
    SetTurnInteractableEnabled(false);
    if (Transform* pivot = keyTurnPivot.Get(); pivot && resetKeyTurnWhenRemoved)
        pivot->SetLocalRotation(initialKeyTurnLocalRotation);
}

void SocketDoorLock::OnTurnSelected(const SelectEnterEventArgs&) {
    TryTurnKey();
}

void SocketDoorLock::OnTurnActivated(const ActivateEventArgs&) {
    TryTurnKey();
}

// Select and activate both lead here, so one squeeze of the handle may ask twice. The isTurning
// test lets only the first request start a turn, and isUnlocked refuses any request after the door
// has opened.
void SocketDoorLock::TryTurnKey() {
    if (isUnlocked || isTurning || !HasAcceptedKeyInserted())
        return;
    turnRoutine = StartSequence(TurnAndOpenSequence());
}

// Can be called with no turn running. isTurning is cleared here because a stopped sequence never
// reaches its own last lines, and a flag left true would block later turns. The pivot keeps the
// angle it has reached; callers that want the rest pose set it themselves.
void SocketDoorLock::StopTurn() {
    if (turnRoutine.IsRunning())
        StopSequence(turnRoutine);
    turnRoutine = {};
    isTurning = false;
}

// Runs across frames, suspending once per animation step. Without a pivot the animation is skipped
// and the lock opens straight away.
Sequence SocketDoorLock::TurnAndOpenSequence() {
    isTurning = true;
    SetTurnInteractableEnabled(false);
    PlayClip(lockAudioSource.Get(), twistSound, twistVolume);
    if (Transform* pivot = keyTurnPivot.Get()) {
        const Quaternion start = pivot->LocalRotation();
        // The axis is scaled to length 1, so (0, 2, 0) acts as (0, 1, 0). A zero axis cannot be
        // normalised and is replaced by up.
        const Vector3 axis = glm::dot(turnAxis, turnAxis) > 0.0f ? glm::normalize(turnAxis) : math::Up();
        // Measured from the rest pose, whatever pose the turn starts from.
        const Quaternion end = initialKeyTurnLocalRotation * math::AngleAxis(unlockedTurnAngle, axis);
        if (keyTurnDuration > 0.0f) {
            float elapsed = 0.0f;
            while (elapsed < keyTurnDuration) {
                // Time is added before the pose is set, so the first step already moves the key.
                // With a duration of 0.35 and frames of 0.1 s, elapsed runs 0.1, 0.2, 0.3, 0.4 and
                // t is about 0.29, 0.57, 0.86 and then clamped to 1. The default curve gives about
                // 0.2 for the first, or 18 of the 90 degrees.
                elapsed += GetWorld().GetClock().deltaTime;
                const float t = math::Clamp01(elapsed / keyTurnDuration);
                const float c = math::Clamp01(keyTurnCurve.Evaluate(t));
                // Looked up afresh on each step, since the pivot may have gone or been replaced
                // while the sequence was suspended.
                if (Transform* live = keyTurnPivot.Get())
                    live->SetLocalRotation(math::Slerp(start, end, c));
                co_await NextFrame{};
            }
        }
        // Sets the exact end pose, which the loop misses if a custom curve does not finish at 1,
        // or if the duration is zero and no step ran.
        if (Transform* live = keyTurnPivot.Get())
            live->SetLocalRotation(end);
    }
    isUnlocked = true;
    TriggerDoorOpen();
    PlayClip(doorAudioSource.Get(), doorOpenSound, doorOpenVolume);
    // Drops the handle from inside the sequence, so that a later StopTurn has nothing left to
    // stop.
    turnRoutine = {};
    isTurning = false;
}

void SocketDoorLock::TriggerDoorOpen() {
    Animator* door = doorAnimator.Get();
    if (!door)
        return;
    if (HasAnimatorParameter(door, doorOpenTriggerName, AnimatorControllerParameterType::Trigger)) {
        // Clears a trigger still pending from an earlier opening before setting it anew.
        door->ResetTrigger(doorOpenTriggerName);
        door->SetTrigger(doorOpenTriggerName);
        return;
    }
    // Only the animation is lost in this case: the lock already counts as open and the caller
    // still plays the door sound.
    Log::Warning("SocketDoorLock on '" + ObjectName() + "' could not find Animator trigger '" +
                     doorOpenTriggerName + "' on '" + door->ObjectName() + "'.",
                 this);
}

// The order matters. The turn stops first, so that it cannot unlock the door afterwards, and the
// captured key is given back while currentInsertedKey still names it. The socket comes on only
// after that.
void SocketDoorLock::ResetLock() {
    StopTurn();
    isUnlocked = false;
    RestoreCapturedKeyIfNeeded();
    currentInsertedKey.Reset();
    if (Transform* pivot = keyTurnPivot.Get())
        pivot->SetLocalRotation(initialKeyTurnLocalRotation);
    if (XRSocketInteractor* socket = socketInteractor.Get())
        socket->SetEnabled(true);
    // Repeated here because the restore returns early, without touching the model, when no key was
    // captured.
    SetInsertedKeyVisualVisible(false);
    SetTurnInteractableEnabled(false);
}

// Registers the settings under string names, so renaming a member in C++ leaves its registered
// name as it was. The three State entries go through getters, while ResetLock is exposed as an
// operation. The 0.01 minimum belongs to the field's registration; the turn itself also copes with
// a zero duration set from code.
void SocketDoorLock::Reflect(TypeBuilder<SocketDoorLock>& type) {
    using L = SocketDoorLock;
    const std::string references = "References", turn = "Key Turn", sources = "Audio Sources",
                      clips = "Audio Clips", volumes = "Audio Volumes";
    type.Field("socketInteractor", &L::socketInteractor, {.group = references})
        .Field("turnInteractable", &L::turnInteractable, {.group = references})
        .Field("requiredKey", &L::requiredKey, {.group = references})
        .Field("keyTurnPivot", &L::keyTurnPivot, {.group = references})
        .Field("insertedKeyVisual", &L::insertedKeyVisual, {.group = references})
        .Field("doorAnimator", &L::doorAnimator, {.group = references})
        .Field("doorOpenTriggerName", &L::doorOpenTriggerName, {.group = references})
        .Field("turnAxis", &L::turnAxis, {.group = turn})
        .Field("unlockedTurnAngle", &L::unlockedTurnAngle, {.group = turn})
        .Field("keyTurnDuration", &L::keyTurnDuration, {.group = turn, .limit = FieldLimit::Min(0.01)})
        .Field("keyTurnCurve", &L::keyTurnCurve, {.group = turn})
        .Field("resetKeyTurnWhenRemoved", &L::resetKeyTurnWhenRemoved, {.group = turn})
        .Field("captureKeyIntoLockOnInsert", &L::captureKeyIntoLockOnInsert, {.group = turn})
        .Field("hideOriginalKeyOnInsert", &L::hideOriginalKeyOnInsert, {.group = turn})
        .Field("lockAudioSource", &L::lockAudioSource, {.group = sources})
        .Field("doorAudioSource", &L::doorAudioSource, {.group = sources})
        .AssetField<AudioClip>("insertSound", &L::insertSound, {.group = clips})
        .AssetField<AudioClip>("twistSound", &L::twistSound, {.group = clips})
        .AssetField<AudioClip>("doorOpenSound", &L::doorOpenSound, {.group = clips})
        .Field("insertVolume", &L::insertVolume, {.group = volumes, .limit = FieldLimit::Range(0, 1)})
        .Field("twistVolume", &L::twistVolume, {.group = volumes, .limit = FieldLimit::Range(0, 1)})
        .Field("doorOpenVolume", &L::doorOpenVolume, {.group = volumes, .limit = FieldLimit::Range(0, 1)})
        .Operation("ResetLock", &L::ResetLock)
        .State("IsUnlocked", &L::IsUnlocked)
        .State("isTurning", &L::IsTurning)
        .State("hasCapturedKey", &L::HasCapturedKey)
        .SinglePerObject()
        .Requires("XRSocketInteractor");
}

} // namespace bl
