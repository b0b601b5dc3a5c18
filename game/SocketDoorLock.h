#pragma once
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
#include <vector>

namespace bl {

class Animator;
class Collider;
class Rigidbody;
class XRBaseInteractable;
class XRGrabInteractable;
class XRSimpleInteractable;
class XRSocketInteractor;
struct ActivateEventArgs;
struct SelectEnterEventArgs;
struct SelectExitEventArgs;

/// The lock of the room's door. The player drops the key into the keyhole socket: an insert
/// sound plays and, by default, the loose key is taken over (frozen, let go by the socket,
/// hidden) while a key model shows in the keyhole. One select or activate of the turn handle then
/// turns the key pivot by `unlockedTurnAngle` over `keyTurnDuration` with a twist sound; when the
/// turn ends the lock is open, the door's animator gets its open trigger and the door sound plays.
/// The turn is animated here; the hand's rotation plays no part. Requires a socket interactor on
/// its object; at most one per object.
///
/// Disabling the lock takes its listeners off and stops a turn where it is (no longer turning,
/// the handle already off, a captured key still held); enabling it again only puts the listeners
/// back, so such a lock opens again only after ResetLock.
class SocketDoorLock : public Component {
public:
    // References
    /// = none: the socket interactor on this object. The keyhole.
    Ref<XRSocketInteractor> socketInteractor;
    /// = none. Selected or activated to turn the key; without it the key never turns.
    Ref<XRSimpleInteractable> turnInteractable;
    /// = none: any grab interactable opens the lock. The one key that does.
    Ref<XRGrabInteractable> requiredKey;
    /// = none: the socket's attach transform, else this transform. What the turn rotates.
    Ref<Transform> keyTurnPivot;
    /// = none. The key model shown in the keyhole while a key is captured.
    Ref<GameObject> insertedKeyVisual;
    /// = none. The door's animator; nothing opens without it.
    Ref<Animator> doorAnimator;
    /// = "Open". Trigger fired on the door's animator when the lock opens.
    std::string doorOpenTriggerName = "Open";

    // Key Turn
    /// = (0, 1, 0). Turn axis in the pivot's own frame; a zero axis means (0, 1, 0).
    Vector3 turnAxis{0.0f, 1.0f, 0.0f};
    /// = 90, degrees. How far the key turns from its rest pose.
    float unlockedTurnAngle = 90.0f;
    /// = 0.35, seconds, at least 0.01. Length of the turn.
    float keyTurnDuration = 0.35f;
    /// = ease in and out (3t² − 2t³). Shape of the turn on t in 0..1.
    AnimationCurve keyTurnCurve = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    /// = true. Turn the pivot back when the key is taken out before the lock opens.
    bool resetKeyTurnWhenRemoved = true;
    /// = true. Take the key over when it is inserted.
    bool captureKeyIntoLockOnInsert = true;
    /// = true. While captured, the loose key's object is inactive.
    bool hideOriginalKeyOnInsert = true;

    // Audio Sources
    /// = none: the source on this object, else a created child "LockAudio". Insert and twist.
    Ref<AudioSource> lockAudioSource;
    /// = none: the source on the door animator's object (this one without it), else a created
    /// child "DoorAudio". The door opening.
    Ref<AudioSource> doorAudioSource;

    // Audio Clips
    /// = none. An accepted key was inserted.
    std::shared_ptr<const AudioClip> insertSound;
    /// = none. The turn starts.
    std::shared_ptr<const AudioClip> twistSound;
    /// = none. The lock opened.
    std::shared_ptr<const AudioClip> doorOpenSound;

    // Audio Volumes
    /// = 1, 0..1. One-shot volume of the insert sound.
    float insertVolume = 1.0f;
    /// = 1, 0..1. One-shot volume of the twist sound.
    float twistVolume = 1.0f;
    /// = 1, 0..1. One-shot volume of the door sound.
    float doorOpenVolume = 1.0f;

    /// Whether the lock has opened. The ending polls it every frame.
    bool IsUnlocked() const { return isUnlocked; }
    /// Whether the key is turning now.
    bool IsTurning() const { return isTurning; }
    /// Whether the lock holds a captured key.
    bool HasCapturedKey() const { return hasCapturedKey; }
    /// The accepted key now in the lock, or nullptr.
    XRGrabInteractable* CurrentInsertedKey() const;

    /// Puts the lock back to locked: the turn stopped, a captured key given back where it was
    /// taken from, the pivot at rest, the socket on, the key model hidden and the turn handle
    /// off. It does not close the door. For event hooks; nothing in the game calls it.
    void ResetLock();

    /// The grab interactable on the object of `interactable` or its nearest active ancestor that
    /// has one; nullptr for none.
    static XRGrabInteractable* ExtractGrabInteractable(XRBaseInteractable* interactable);
    /// Whether `animator` has a parameter of exactly this kind and name; false without an
    /// animator or for a blank name.
    static bool HasAnimatorParameter(const Animator* animator, std::string_view parameterName,
                                     AnimatorControllerParameterType parameterType);
    /// Plays `clip` once on `source` at `volume`; nothing unless both are set.
    static void PlayClip(AudioSource* source, const std::shared_ptr<const AudioClip>& clip, float volume);
    /// The audio source on `parent`'s object, else a new child `childName` of `parent` (identity
    /// local pose) carrying a new one; nullptr without a parent.
    static AudioSource* CreateOrReuseAudioSource(const std::string& childName, Transform* parent);
    /// The lock's sound settings: no play on activation, no loop, fully 3D, no Doppler, heard from
    /// 0.1 m to 10 m with logarithmic roll-off.
    static void ConfigureSpatialSource(AudioSource* source);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<SocketDoorLock>& type);

private:
    void EnsureAudioSources();
    void SetInsertedKeyVisualVisible(bool visible);
    void SetTurnInteractableEnabled(bool enabled);
    bool HasAcceptedKeyInserted() const;
    void CaptureInsertedKeyIfNeeded();
    void RestoreCapturedKeyIfNeeded();
    void TryTurnKey();
    void StopTurn();
    Sequence TurnAndOpenSequence();
    void TriggerDoorOpen();
    void Subscribe();
    void Unsubscribe();

    void OnSocketSelectEntered(const SelectEnterEventArgs& args);
    void OnSocketSelectExited(const SelectExitEventArgs& args);
    void OnTurnSelected(const SelectEnterEventArgs& args);
    void OnTurnActivated(const ActivateEventArgs& args);

    Quaternion initialKeyTurnLocalRotation = math::Identity();
    Ref<XRGrabInteractable> currentInsertedKey;
    Ref<Transform> capturedKeyOriginalParent;
    Ref<Rigidbody> capturedKeyRigidbody;
    std::vector<Ref<Collider>> capturedKeyColliders;
    bool capturedKeyOriginalKinematic = false;
    bool capturedKeyOriginalUseGravity = false;
    bool suppressNextSocketExit = false;
    bool hasCapturedKey = false;
    SequenceHandle turnRoutine;
    bool isTurning = false;
    bool isUnlocked = false;
    /// Where the listeners were added, so that they come off the same objects.
    Ref<XRSocketInteractor> subscribedSocket_;
    Ref<XRSimpleInteractable> subscribedTurn_;
};

} // namespace bl
