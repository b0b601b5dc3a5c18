#pragma once
#include "engine/core/AnimationCurve.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/Light.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bl {

class BehindYouMonsterJumpscare;
class Collider;
class Renderer;
class XRGrabInteractable;
struct SelectEnterEventArgs;

/// The third scare, which also releases the door key. Until the behind-you monster has finished,
/// the key and a hint object stay hidden; then they appear. The first time the player picks the
/// key up, thunder sounds and two short lightning flashes light the window: the monster stands at
/// the window in the dark between them, lit by the second, and is gone after it. It plays once
/// until ResetSequence. Logs nothing: every missing reference only skips its own step.
class WindowLightningJumpscare : public Component {
public:
    // Dependencies
    /// = none: the first BehindYouMonsterJumpscare on an active object. Its end releases the key;
    /// without one the key is released at once.
    Ref<BehindYouMonsterJumpscare> secondJumpscare;
    /// = none: the first grab interactable under keyRoot. Its first pick-up starts the sequence.
    Ref<XRGrabInteractable> triggerKey;
    /// = none: triggerKey's object. Shown and hidden with the gate.
    Ref<GameObject> keyRoot;
    /// = none. Shown and hidden together with the key.
    Ref<GameObject> postSecondJumpscareHint;
    /// = true. When false, the key and hint are shown from the start.
    bool hideKeyUntilSecondJumpscareFinishes = true;

    // Thunder
    /// = none: the source on this object, else a created child "ThunderAudio".
    Ref<AudioSource> thunderAudioSource;
    /// = none. Played once per sequence.
    std::shared_ptr<const AudioClip> thunderSound;
    /// = 1, 0..1. One-shot volume of the thunder.
    float thunderVolume = 1.0f;
    /// = true. Heard the same everywhere (spatial blend 0), else placed at the source (1).
    bool thunderIs2D = true;

    // Lightning Flash
    /// = none. Active only while a flash runs; lightningLights defaults to the lights under it.
    Ref<GameObject> lightningFlashRoot;
    /// = empty: every light under lightningFlashRoot. The lights that flash.
    std::vector<Ref<Light>> lightningLights;
    /// = 6, at least 0. Intensity every flash light reaches at the peak.
    float lightningPeakIntensity = 6.0f;
    /// = 0.03, seconds, at least 0. Rise from 0 to the peak.
    float flashFadeInDuration = 0.03f;
    /// = 0.08, seconds, at least 0. Time held at the peak.
    float flashHoldDuration = 0.08f;
    /// = 0.18, seconds, at least 0. Fall from the peak to 0.
    float flashFadeOutDuration = 0.18f;
    /// = ease in and out (3t² − 2t³). Shape of both the rise and the fall, on t in 0..1.
    AnimationCurve flashCurve = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);

    // Window Monster
    /// = none. The monster figure at the window.
    Ref<GameObject> monsterVisualRoot;
    /// = empty: every renderer under monsterVisualRoot. Switched with the monster.
    std::vector<Ref<Renderer>> monsterRenderers;
    /// = empty: every collider under monsterVisualRoot. Switched with the monster.
    std::vector<Ref<Collider>> monsterColliders;
    /// = 1, seconds, at least 0. How long the monster stands in the dark after the first flash.
    float monsterVisibleDuration = 1.0f;
    /// = 0.05, seconds, at least 0. Further pause before the second flash.
    float delayBeforeSecondFlash = 0.05f;

    /// Puts the encounter back to its start: the sequence stopped, lights restored, monster and
    /// thunder off, the key gate applied again. For event hooks; nothing in the game calls it.
    void ResetSequence();

    /// The key and hint have been shown.
    bool HasActivatedKey() const { return hasActivatedKey; }
    /// The sequence has been started once since creation or the last reset.
    bool HasTriggeredSequence() const { return hasTriggeredSequence; }
    /// Whether the sequence is running now.
    bool IsSequenceRunning() const { return sequenceRoutine.IsRunning(); }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<WindowLightningJumpscare>& type);

private:
    void ResolveReferences();
    void CacheLightningSetup();
    void CacheMonsterHideTargets();
    void EnsureAudioSource();
    AudioSource* CreateOrReuseAudioSource(const std::string& childName, Transform* parent);
    void SetMonsterVisible(bool visible);
    bool CanActivateKey() const;
    void ActivateKey();
    void ApplyInitialKeyState();
    void SetKeyActive(bool active);
    void SubscribeToKey();
    void UnsubscribeFromKey();
    void OnKeyFirstSelectEntered(const SelectEnterEventArgs& args);
    void StopSequence();
    Sequence RunSequence();
    Sequence FlashLightning();
    Sequence AnimateLightningIntensity(float from, float to, float duration);
    void EnableFlashLights(bool enabled);
    void SetFlashLightIntensity(float intensity);
    void RestoreFlashLights();
    void PlayThunder();
    void StopThunder();

    bool hasActivatedKey = false;
    bool hasTriggeredSequence = false;
    SequenceHandle sequenceRoutine;
    /// Intensity and enabled state of each entry of lightningLights as the scene set them; none
    /// until cached (both exist together, with one entry per light).
    std::optional<std::vector<float>> originalLightIntensities;
    std::optional<std::vector<bool>> originalLightEnabledStates;
    /// The key the listener is subscribed to, so that it is taken off the same key.
    Ref<XRGrabInteractable> subscribedKey_;
};

} // namespace bl
