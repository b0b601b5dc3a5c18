#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/RectTransform.h"

#include <memory>
#include <string>
#include <vector>

namespace bl {

/// The short intro between pressing Play in the menu and the gameplay scene: it hides the menu
/// panels and other chosen objects, shows the crawl (an element of the menu's canvas) and moves
/// it from a start pose to an end pose over the intro's duration, plays a narrator voice-over
/// and looping music, and then loads the requested scene. The intro lasts as long as the
/// narrator clip unless told otherwise. It never restarts once begun. At most one per object.
class MainMenuIntroSequence final : public Component {
public:
    /// = none. Object holding the crawl; inactive outside the intro. Optional.
    Ref<GameObject> crawlRoot;
    /// = none. The element moved.
    Ref<RectTransform> crawlTransform;
    /// = none. Markers of the pose at time 0 and at time 1 (anchored position, local rotation
    /// and local scale).
    Ref<RectTransform> crawlStartPose;
    Ref<RectTransform> crawlEndPose;
    /// = 12, seconds, at least 0.01. Intro length when the narrator's length is not used.
    float crawlDuration = 12.0f;
    /// = ease-in-out from (0, 0) to (1, 1). Maps normalised time to the blend between the poses.
    AnimationCurve crawlCurve = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    /// = true. When a usable narrator clip is set, the intro lasts exactly as long as it.
    bool useNarratorClipLength = true;
    /// = none: a child "NarratorAudioSource" is found or made. Plays the voice-over.
    Ref<AudioSource> narratorAudioSource;
    /// = none. The voice-over. Optional.
    std::shared_ptr<const AudioClip> narratorVoiceover;
    /// = 1, 0..1. Voice-over volume.
    float narratorVolume = 1.0f;
    /// = none: a child "MusicAudioSource" is found or made. Plays the music.
    Ref<AudioSource> musicAudioSource;
    /// = none. The music, looped. Optional.
    std::shared_ptr<const AudioClip> loopingMusic;
    /// = 0.7, 0..1. Music volume.
    float musicVolume = 0.7f;
    /// Activated when the intro begins.
    std::vector<Ref<GameObject>> objectsToShowOnBegin;
    /// Deactivated when the intro begins.
    std::vector<Ref<GameObject>> objectsToHideOnBegin;
    /// = 0, seconds, at least 0. Wait after the crawl has ended and before the load.
    float extraDelayBeforeLoad = 0.0f;

    /// True from the intro's first step until the component is disabled.
    bool IsPlaying() const { return isPlaying; }

    /// Starts the intro that ends by loading `sceneName`, also hiding `additionalObjectsToHide`
    /// (empty entries skipped). Ignored while playing; a blank or unknown scene name logs an
    /// error and changes nothing.
    void Begin(const std::string& sceneName, const std::vector<Ref<GameObject>>& additionalObjectsToHide);

    void OnCreate() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<MainMenuIntroSequence>& type);

private:
    Sequence PlaySequence(std::string sceneName, std::vector<Ref<GameObject>> additionalObjectsToHide);
    void ResetVisualState();
    float ResolveSequenceDuration() const;
    void ApplyCrawlPose(float normalized);
    void EnsureAudioSources();
    AudioSource* GetOrCreateAudioSource(const std::string& sourceName);
    static void ConfigureAudioSource(AudioSource* source, bool shouldLoop);
    void PlayNarrator();
    void PlayMusic();
    static void SetObjectsActive(const std::vector<Ref<GameObject>>& objects, bool isActive);

    SequenceHandle sequenceRoutine;
    bool isPlaying = false;
};

} // namespace bl
