/*
 * Combines a gate on the key with a scare that runs as nested sequences. The gate is evaluated on
 * creation, enabling and reset, then polled each update until the key is shown. The key's
 * first-select event starts RunSequence, which awaits FlashLightning, which in turn awaits
 * AnimateLightningIntensity, so the phases follow one another. The lights' scene values are copied
 * before they are darkened, and ResetSequence restores them from that copy. Disabling stops the
 * chain wherever it is, and the trigger flag blocks another run until a reset.
 */
#include "game/WindowLightningJumpscare.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/xr/XRGrabInteractable.h"
#include "game/BehindYouMonsterJumpscare.h"
#include "game/EncounterSupport.h"

#include <cmath>
#include <limits>

namespace bl {

void WindowLightningJumpscare::OnCreate() {
    // References come first because the caching steps read them. The monster's parts are collected
    // before it is hidden, since SetMonsterVisible passes those lists on.
    ResolveReferences();
    CacheLightningSetup();
    CacheMonsterHideTargets();
    EnsureAudioSource();
    SetMonsterVisible(false);
    ApplyInitialKeyState();
}

void WindowLightningJumpscare::OnEnable() {
    // Repeated here because a reference that was missing at creation may be found by now, and
    // SubscribeToKey needs triggerKey to be filled.
    ResolveReferences();
    SubscribeToKey();
    ApplyInitialKeyState();
}

void WindowLightningJumpscare::OnDisable() {
    UnsubscribeFromKey();
    // Lights, flash root and monster stay as they are: the sequence is only cut short.
    StopSequence();
}

void WindowLightningJumpscare::OnUpdate(const Clock& /*clock*/) {
    // Polling catches the moment the second scare finishes. Once hasActivatedKey is set the key is
    // no longer touched from here, so code that later hides it is not overruled each frame.
    if (!hasActivatedKey && CanActivateKey())
        ActivateKey();
}

void WindowLightningJumpscare::ResetSequence() {
    // Stopped before anything is restored, so that no later step of a running sequence can change
    // the lights or the monster again.
    StopSequence();
    hasActivatedKey = false;
    hasTriggeredSequence = false;
    ResolveReferences();
    CacheMonsterHideTargets();
    EnsureAudioSource();
    RestoreFlashLights();
    SetMonsterVisible(false);
    StopThunder();
    ApplyInitialKeyState();
}

void WindowLightningJumpscare::ResolveReferences() {
    if (!secondJumpscare)
        secondJumpscare = EncounterSupport::FindFirstOnActiveObject<BehindYouMonsterJumpscare>(GetWorld());
    // Key and root complete each other: with only keyRoot set, the interactable is looked up
    // beneath it; with only triggerKey set, its own object becomes the root. With neither, both
    // stay empty and showing or subscribing does nothing. References already set are kept.
    if (!triggerKey && keyRoot)
        triggerKey = keyRoot->GetComponentInChildren<XRGrabInteractable>(true);
    if (!keyRoot && triggerKey)
        keyRoot = &triggerKey->GetGameObject();
}

void WindowLightningJumpscare::CacheLightningSetup() {
    // Lights assigned by hand win; the search under the flash root runs only for an empty list.
    if (lightningLights.empty() && lightningFlashRoot) {
        std::vector<Light*> found;
        lightningFlashRoot->GetComponentsInChildren(found, true);
        lightningLights.assign(found.begin(), found.end());
    }
    if (lightningLights.empty()) {
        originalLightIntensities.reset();
        originalLightEnabledStates.reset();
        return;
    }
    const std::size_t count = lightningLights.size();
    // The copy is taken only when none of matching size exists. The loop below zeroes and disables
    // the lights, so copying a second time would record darkness as the scene's values, and
    // RestoreFlashLights would then bring back darkness.
    if (!originalLightIntensities || !originalLightEnabledStates || originalLightIntensities->size() != count ||
        originalLightEnabledStates->size() != count) {
        // Sized for every entry with fillers, so that a missing light still occupies its index and
        // the copies stay aligned with lightningLights.
        originalLightIntensities.emplace(count, 0.0f);
        originalLightEnabledStates.emplace(count, false);
        for (std::size_t i = 0; i < count; ++i) {
            Light* light = lightningLights[i].Get();
            if (!light)
                continue;
            (*originalLightIntensities)[i] = light->intensity;
            (*originalLightEnabledStates)[i] = light->Enabled();
            light->intensity = 0.0f;
            light->SetEnabled(false);
        }
    }
    if (lightningFlashRoot)
        lightningFlashRoot->SetActive(false);
}

void WindowLightningJumpscare::CacheMonsterHideTargets() {
    if (!monsterVisualRoot)
        return;
    // Each list is judged separately: renderers assigned by hand are kept even when the colliders
    // still have to be collected.
    if (monsterRenderers.empty())
        EncounterSupport::CollectRenderers(*monsterVisualRoot, monsterRenderers);
    if (monsterColliders.empty())
        EncounterSupport::CollectColliders(*monsterVisualRoot, monsterColliders);
}

void WindowLightningJumpscare::EnsureAudioSource() {
    if (!thunderAudioSource)
        thunderAudioSource = CreateOrReuseAudioSource("ThunderAudio", &GetTransform());
    AudioSource* source = thunderAudioSource.Get();
    if (!source)
        return;
    // These settings are imposed on an assigned or reused source too, not just on a created one.
    // As thunderIs2D is read only in this method, a change made while playing takes effect at the
    // next ResetSequence.
    source->playOnAwake = false;
    source->loop = false;
    EncounterSupport::ApplySpatialSettings(*source, {.spatialBlend = thunderIs2D ? 0.0f : 1.0f,
                                                     .dopplerLevel = 0.0f,
                                                     .minDistance = 0.1f,
                                                     .maxDistance = 20.0f,
                                                     .rolloffMode = AudioRolloffMode::Logarithmic});
}

AudioSource* WindowLightningJumpscare::CreateOrReuseAudioSource(const std::string& childName, Transform* parent) {
    if (!parent)
        return nullptr;
    // An existing source on the parent's own object is preferred; childName matters only when a
    // child has to be created.
    if (AudioSource* existing = parent->GetGameObject().GetComponent<AudioSource>())
        return existing;
    return &EncounterSupport::CreateChildAudioSource(*parent, childName);
}

void WindowLightningJumpscare::SetMonsterVisible(bool visible) {
    // The window monster has no self-object guard: its visual root is switched whatever it is.
    EncounterSupport::ApplyVisibility(*this, monsterVisualRoot.Get(), visible, /*guardSelfRoot=*/false,
                                      monsterRenderers, monsterColliders);
}

bool WindowLightningJumpscare::CanActivateKey() const {
    const BehindYouMonsterJumpscare* second = secondJumpscare.Get();
    // A missing second scare counts as finished, so a scene without one does not keep its key
    // hidden for good.
    return !second || second->HasFinished();
}

void WindowLightningJumpscare::ActivateKey() {
    hasActivatedKey = true;
    SetKeyActive(true);
}

void WindowLightningJumpscare::ApplyInitialKeyState() {
    const bool show = hideKeyUntilSecondJumpscareFinishes ? CanActivateKey() : true;
    // The flag mirrors what is shown, and so decides whether OnUpdate keeps polling. With hiding
    // on and the second scare unfinished it becomes false and polling goes on; with hiding off it
    // is true at once and there is nothing left to poll.
    hasActivatedKey = show;
    SetKeyActive(show);
}

void WindowLightningJumpscare::SetKeyActive(bool active) {
    if (GameObject* key = keyRoot.Get())
        key->SetActive(active);
    if (GameObject* hint = postSecondJumpscareHint.Get())
        hint->SetActive(active);
}

void WindowLightningJumpscare::SubscribeToKey() {
    XRGrabInteractable* key = triggerKey.Get();
    // Returning for the same key keeps repeated calls from registering the handler twice. If
    // triggerKey now names another key, the old subscription is removed before the new one is
    // made.
    if (!key || subscribedKey_.Get() == key)
        return;
    UnsubscribeFromKey();
    key->firstSelectEntered.Add(this, &WindowLightningJumpscare::OnKeyFirstSelectEntered);
    subscribedKey_ = key;
}

void WindowLightningJumpscare::UnsubscribeFromKey() {
    if (XRGrabInteractable* key = subscribedKey_.Get())
        key->firstSelectEntered.Remove(this, &WindowLightningJumpscare::OnKeyFirstSelectEntered);
    subscribedKey_.Reset();
}

void WindowLightningJumpscare::OnKeyFirstSelectEntered(const SelectEnterEventArgs&) {
    // The key gate is not consulted: with the key shown from the start, the first pick-up sets
    // the lightning off even before the second scare.
    if (hasTriggeredSequence)
        return;
    // Set before the start, so pick-ups during the run are ignored as well. The flag also survives
    // a sequence cut short by OnDisable, so enabling the component again does not allow a replay.
    hasTriggeredSequence = true;
    sequenceRoutine = StartSequence(RunSequence());
}

void WindowLightningJumpscare::StopSequence() {
    if (!sequenceRoutine.IsRunning()) {
        sequenceRoutine = {};
        return;
    }
    // The flash and ramp that the sequence waits on are sequences of their own; they are the
    // only other sequences this component runs, so stopping all ends the whole chain where it is.
    StopAllSequences();
    sequenceRoutine = {};
}

// With the default values each flash takes 0.03 + 0.08 + 0.18 = 0.29 s and the dark gap 1 + 0.05 =
// 1.05 s, so the monster disappears about 1.63 s after the thunder starts, plus rounding to whole
// frames. A duration of zero skips its wait.
Sequence WindowLightningJumpscare::RunSequence() {
    // Started but not awaited, so the thunder sounds over the first flash. Stopping the sequence
    // leaves it playing; ResetSequence silences it separately.
    PlayThunder();
    co_await StartSequence(FlashLightning());
    SetMonsterVisible(true);
    if (monsterVisibleDuration > 0.0f)
        co_await Seconds(monsterVisibleDuration);
    if (delayBeforeSecondFlash > 0.0f)
        co_await Seconds(delayBeforeSecondFlash);
    co_await StartSequence(FlashLightning());
    SetMonsterVisible(false);
    sequenceRoutine = {};
}

Sequence WindowLightningJumpscare::FlashLightning() {
    if (GameObject* root = lightningFlashRoot.Get())
        root->SetActive(true);
    // Each phase is awaited because rise and fall write the same lights; running them together
    // would have both setting the intensity in the same frame.
    co_await StartSequence(AnimateLightningIntensity(0.0f, lightningPeakIntensity, flashFadeInDuration));
    if (flashHoldDuration > 0.0f)
        co_await Seconds(flashHoldDuration);
    co_await StartSequence(AnimateLightningIntensity(lightningPeakIntensity, 0.0f, flashFadeOutDuration));
    if (GameObject* root = lightningFlashRoot.Get())
        root->SetActive(false);
}

Sequence WindowLightningJumpscare::AnimateLightningIntensity(float from, float to, float duration) {
    if (lightningLights.empty()) {
        // A flash without lights keeps its timing.
        if (duration > 0.0f)
            co_await Seconds(duration);
        co_return;
    }
    EnableFlashLights(true);
    if (duration > 0.0f) {
        float elapsed = 0.0f;
        while (elapsed < duration) {
            // Time advances before the curve is read, so the first step is already partway. Rising
            // from 0 to 6 over 0.03 s with a 0.01 s frame, t is 1/3, the default curve gives 7/27,
            // about 0.26, and the intensity becomes about 1.56.
            elapsed += GetWorld().GetClock().deltaTime;
            const float t = math::Clamp01(elapsed / duration);
            // Clamping the result keeps a curve that overshoots from driving the lights beyond the
            // range between from and to.
            const float c = math::Clamp01(flashCurve.Evaluate(t));
            SetFlashLightIntensity(from + (to - from) * c);
            co_await NextFrame{};
        }
    }
    // Sets the exact end value, which a zero duration would otherwise never reach because it skips
    // the loop, nor would a curve that does not end at 1.
    SetFlashLightIntensity(to);
    // The threshold is a few of the smallest representable floats, so this is practically a test
    // for zero. After the fall the lights are disabled; after a rise to a peak such as 6 they stay
    // enabled for the hold.
    if (std::abs(to) < 8.0f * std::numeric_limits<float>::denorm_min())
        EnableFlashLights(false);
}

void WindowLightningJumpscare::EnableFlashLights(bool enabled) {
    for (const Ref<Light>& entry : lightningLights)
        if (Light* light = entry.Get())
            light->SetEnabled(enabled);
}

void WindowLightningJumpscare::SetFlashLightIntensity(float intensity) {
    for (const Ref<Light>& entry : lightningLights)
        if (Light* light = entry.Get())
            light->intensity = intensity;
}

// Brings back the scene's own intensity and enabled state rather than the darkened state that
// CacheLightningSetup leaves, then deactivates the flash root.
void WindowLightningJumpscare::RestoreFlashLights() {
    if (lightningLights.empty() || !originalLightIntensities || !originalLightEnabledStates)
        return;
    for (std::size_t i = 0; i < lightningLights.size(); ++i) {
        Light* light = lightningLights[i].Get();
        // The size checks cover a list that has grown since the copy was taken: added lights have
        // no recorded values and are left as they are.
        if (!light || i >= originalLightIntensities->size() || i >= originalLightEnabledStates->size())
            continue;
        light->intensity = (*originalLightIntensities)[i];
        light->SetEnabled((*originalLightEnabledStates)[i]);
    }
    if (GameObject* root = lightningFlashRoot.Get())
        root->SetActive(false);
}

void WindowLightningJumpscare::PlayThunder() {
    AudioSource* source = thunderAudioSource.Get();
    if (source && thunderSound)
        source->PlayOneShot(thunderSound, thunderVolume);
}

void WindowLightningJumpscare::StopThunder() {
    AudioSource* source = thunderAudioSource.Get();
    if (source && EncounterSupport::IsSounding(*source))
        source->Stop();
}

void WindowLightningJumpscare::Reflect(TypeBuilder<WindowLightningJumpscare>& type) {
    using W = WindowLightningJumpscare;
    const std::string dependencies = "Dependencies", thunder = "Thunder", flash = "Lightning Flash",
                      monster = "Window Monster";
    // The minimum of 0 on the durations agrees with the sequence code, whose greater-than-zero
    // tests treat a negative duration like zero.
    type.Field("secondJumpscare", &W::secondJumpscare, {.group = dependencies})
        .Field("triggerKey", &W::triggerKey, {.group = dependencies})
        .Field("keyRoot", &W::keyRoot, {.group = dependencies})
        .Field("postSecondJumpscareHint", &W::postSecondJumpscareHint, {.group = dependencies})
        .Field("hideKeyUntilSecondJumpscareFinishes", &W::hideKeyUntilSecondJumpscareFinishes,
               {.group = dependencies})
        .Field("thunderAudioSource", &W::thunderAudioSource, {.group = thunder})
        .AssetField<AudioClip>("thunderSound", &W::thunderSound, {.group = thunder})
        .Field("thunderVolume", &W::thunderVolume, {.group = thunder, .limit = FieldLimit::Range(0, 1)})
        .Field("thunderIs2D", &W::thunderIs2D, {.group = thunder})
        .Field("lightningFlashRoot", &W::lightningFlashRoot, {.group = flash})
        .Field("lightningLights", &W::lightningLights, {.group = flash})
        .Field("lightningPeakIntensity", &W::lightningPeakIntensity, {.group = flash, .limit = FieldLimit::Min(0)})
        .Field("flashFadeInDuration", &W::flashFadeInDuration, {.group = flash, .limit = FieldLimit::Min(0)})
        .Field("flashHoldDuration", &W::flashHoldDuration, {.group = flash, .limit = FieldLimit::Min(0)})
        .Field("flashFadeOutDuration", &W::flashFadeOutDuration, {.group = flash, .limit = FieldLimit::Min(0)})
        .Field("flashCurve", &W::flashCurve, {.group = flash})
        .Field("monsterVisualRoot", &W::monsterVisualRoot, {.group = monster})
        .Field("monsterRenderers", &W::monsterRenderers, {.group = monster})
        .Field("monsterColliders", &W::monsterColliders, {.group = monster})
        .Field("monsterVisibleDuration", &W::monsterVisibleDuration, {.group = monster, .limit = FieldLimit::Min(0)})
        .Field("delayBeforeSecondFlash", &W::delayBeforeSecondFlash, {.group = monster, .limit = FieldLimit::Min(0)})
        .Operation("ResetSequence", &W::ResetSequence)
        .State("hasActivatedKey", &W::HasActivatedKey)
        .State("hasTriggeredSequence", &W::HasTriggeredSequence)
        .SinglePerObject();
}

} // namespace bl
