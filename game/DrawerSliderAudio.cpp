/*
 * Plays a sound when a slider-driven drawer starts to move and another when it reaches either end.
 * OnUpdate compares the slider's value with that of the previous update to detect movement, and
 * with pairs of thresholds to detect the ends. Flags kept between updates let each event sound
 * once until it is re-armed. Movement and end sounds use separate sources, found or added at
 * creation, so that setting the pitch of one leaves the other alone.
 */
#include "game/DrawerSliderAudio.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

#include <cmath>
#include <vector>

namespace bl {
namespace {
// Used for both sources; the values replace whatever was set on them in the scene.
void ConfigureDrawerSource(AudioSource& source) {
    source.playOnAwake = false;
    source.loop = false;
    source.spatialBlend = 1.0f;
    source.dopplerLevel = 0.0f;
    source.minDistance = 0.1f;
    source.maxDistance = 8.0f;
    source.rolloffMode = AudioRolloffMode::Logarithmic;
}
} // namespace

void DrawerSliderAudio::OnCreate() {
    if (!slider)
        slider = GetGameObject().GetComponent<XRSlider>();
    EnsureAudioSources();
}

// The list is taken before anything is added. If neither source is assigned, an object with no
// source gets two, an object with one uses it for the end sounds and gets another for movement,
// and an object with two uses them in order.
void DrawerSliderAudio::EnsureAudioSources() {
    GameObject& object = GetGameObject();
    std::vector<AudioSource*> sources;
    object.GetComponents(sources);
    if (!oneShotSource)
        oneShotSource = sources.empty() ? &object.AddComponent<AudioSource>() : sources[0];
    if (!movementLoopSource) {
        if (sources.size() >= 2)
            movementLoopSource = sources[1];
        else if (sources.size() == 1 && sources[0] != oneShotSource.Get())
            movementLoopSource = sources[0];
        else
            movementLoopSource = &object.AddComponent<AudioSource>();
    }
    // The sliding sound and the end sounds overlap; one source set for both in the scene still
    // gets a second one of its own.
    if (movementLoopSource.Get() == oneShotSource.Get())
        movementLoopSource = &object.AddComponent<AudioSource>();
    ConfigureOneShotSource(*oneShotSource.Get());
    ConfigureMovementSource(*movementLoopSource.Get());
}

void DrawerSliderAudio::ConfigureOneShotSource(AudioSource& source) {
    ConfigureDrawerSource(source);
}

void DrawerSliderAudio::ConfigureMovementSource(AudioSource& source) {
    ConfigureDrawerSource(source);
}

void DrawerSliderAudio::OnUpdate(const Clock& clock) {
    const XRSlider* source = slider.Get();
    if (!source)
        return;
    const float v = source->Value();
    if (!initialized_) {
        // The first frame is the silent reference: a drawer that starts at an end stays quiet
        // until it has left that end.
        lastValue_ = v;
        initialized_ = true;
        openLatched_ = v >= openThreshold;
        closedLatched_ = v <= closedThreshold;
        return;
    }
    const float now = static_cast<float>(clock.time);
    // The difference is per update, not per second, because lastValue_ is renewed on every update.
    // Its sign gives the direction, which selects the pitch range of the movement sound.
    if (std::abs(v - lastValue_) > movementValueDelta) {
        lastMovementTime_ = now;
        if (!wasMoving_) {
            PlayMovementStart(v - lastValue_);
            // A pause shorter than stopLoopDelay counts as the same movement: with a delay of 0.2
            // s, a drawer that rests for 0.1 s and slides on makes no new start sound.
            wasMoving_ = true;
        }
    } else if (wasMoving_ && now - lastMovementTime_ >= stopLoopDelay) {
        // Nothing is stopped: the sliding sound is a one-shot that plays out; this only re-arms it.
        wasMoving_ = false;
    }

    // The gap between the two thresholds stops a value that trembles at the end from repeating the
    // sound. With openThreshold 0.95 and openResetThreshold 0.9, the values 0.96, 0.93, 0.96 play
    // it once; it is re-armed only at 0.9 or below. This needs the reset value to lie below
    // openThreshold, and for the closed end above closedThreshold.
    if (openLatched_) {
        if (v <= openResetThreshold)
            openLatched_ = false;
    } else if (v >= openThreshold) {
        // One clip can serve both ends, but the pitch range still follows the end that was
        // reached.
        PlayOneShot(openSound ? openSound : closeSound, openPitchRange);
        openLatched_ = true;
    }

    if (closedLatched_) {
        if (v >= closedResetThreshold)
            closedLatched_ = false;
    } else if (v <= closedThreshold) {
        PlayOneShot(closeSound ? closeSound : openSound, closePitchRange);
        closedLatched_ = true;
    }
    lastValue_ = v;
}

// Makes the next update after enabling a silent reference again, which also sets both latches from
// the drawer's position at that time.
void DrawerSliderAudio::OnDisable() {
    initialized_ = false;
    wasMoving_ = false;
}

void DrawerSliderAudio::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, const Vector2& pitchRange) {
    AudioSource* source = oneShotSource.Get();
    if (!clip || !source)
        return;
    // The random pitch is in place only during the call; restoring the old value keeps the
    // source's own pitch unchanged.
    const float pitch = source->pitch;
    source->pitch = GetRandomPitch(pitchRange);
    source->PlayOneShot(clip, oneShotVolume);
    source->pitch = pitch;
}

void DrawerSliderAudio::PlayMovementStart(float signedDelta) {
    AudioSource* source = movementLoopSource.Get();
    if (!movementLoopSound || !source)
        return;
    const float pitch = source->pitch;
    // A rising value counts as opening, a falling one as closing.
    source->pitch = GetRandomPitch(signedDelta >= 0.0f ? openPitchRange : closePitchRange);
    source->PlayOneShot(movementLoopSound, movementVolume);
    source->pitch = pitch;
}

float DrawerSliderAudio::GetRandomPitch(const Vector2& pitchRange) {
    return GetWorld().Rng().Range(pitchRange.x, pitchRange.y);
}

void DrawerSliderAudio::Reflect(TypeBuilder<DrawerSliderAudio>& type) {
    using D = DrawerSliderAudio;
    const std::string references = "References", clips = "Clips", volumes = "Volumes", pitch = "Pitch",
                      thresholds = "Thresholds", movement = "Movement Detection";
    // The limits keep the closed zone at or below 0.25 and the open zone at or above 0.75, so the
    // two ends cannot overlap. Each field is limited on its own; the order between a threshold and
    // its reset value is left to whoever tunes them.
    type.SinglePerObject()
        .Requires("XRSlider")
        .Field("slider", &D::slider, {.group = references})
        .Field("oneShotSource", &D::oneShotSource, {.group = references})
        .Field("movementLoopSource", &D::movementLoopSource, {.group = references})
        .AssetField<AudioClip>("openSound", &D::openSound, {.group = clips})
        .AssetField<AudioClip>("closeSound", &D::closeSound, {.group = clips})
        .AssetField<AudioClip>("movementLoopSound", &D::movementLoopSound, {.group = clips})
        .Field("oneShotVolume", &D::oneShotVolume, {.group = volumes, .limit = FieldLimit::Range(0, 1)})
        .Field("movementVolume", &D::movementVolume, {.group = volumes, .limit = FieldLimit::Range(0, 1)})
        .Field("openPitchRange", &D::openPitchRange, {.group = pitch})
        .Field("closePitchRange", &D::closePitchRange, {.group = pitch})
        .Field("closedThreshold", &D::closedThreshold,
               {.group = thresholds, .limit = FieldLimit::Range(0, 0.25)})
        .Field("closedResetThreshold", &D::closedResetThreshold,
               {.group = thresholds, .limit = FieldLimit::Range(0, 0.4)})
        .Field("openThreshold", &D::openThreshold, {.group = thresholds, .limit = FieldLimit::Range(0.75, 1)})
        .Field("openResetThreshold", &D::openResetThreshold,
               {.group = thresholds, .limit = FieldLimit::Range(0.6, 1)})
        .Field("movementValueDelta", &D::movementValueDelta,
               {.group = movement, .limit = FieldLimit::Min(0.00001)})
        .Field("stopLoopDelay", &D::stopLoopDelay, {.group = movement, .limit = FieldLimit::Min(0)});
}

} // namespace bl
