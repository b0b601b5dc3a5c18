/*
 * Plays the menu's intro, a crawl between two poses with music and a voice-over, and then loads a
 * scene. `Begin` validates the request and starts `PlaySequence`, a coroutine that switches the
 * objects, starts the audio, moves the crawl once a frame and ends with the load. `isPlaying`
 * guards against a second start, and `OnDisable` cancels the run. The crawl and the audio sources
 * are prepared at creation and again at each run.
 */
#include "game/MainMenuIntroSequence.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cctype>

namespace bl {
namespace {

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

} // namespace

void MainMenuIntroSequence::OnCreate() {
    ResetVisualState();
    EnsureAudioSources();
}

// Stopping the sequence also cancels the pending scene load. Clearing `isPlaying` lets `Begin`
// work again later; the crawl is not rewound here, as the next run does that itself.
void MainMenuIntroSequence::OnDisable() {
    isPlaying = false;
    if (sequenceRoutine) {
        StopSequence(sequenceRoutine);
        sequenceRoutine = {};
    }
    if (AudioSource* narrator = narratorAudioSource.Get())
        narrator->Stop();
    if (AudioSource* music = musicAudioSource.Get())
        music->Stop();
}

void MainMenuIntroSequence::Begin(const std::string& sceneName,
                                  const std::vector<Ref<GameObject>>& additionalObjectsToHide) {
    // Repeated presses of Play during the intro end here, so the crawl and audio do not restart.
    if (isPlaying)
        return;
    if (IsBlank(sceneName)) {
        Log::Error("MainMenuIntroSequence on '" + ObjectName() + "' has no scene name to load.", this);
        return;
    }
    // Checked here as well as in `MainMenuController::Play`, because `Begin` can be called
    // directly, and a failure found only after the crawl would leave the menu hidden.
    if (!GetWorld().Scenes().CanLoad(sceneName)) {
        Log::Error("MainMenuIntroSequence on '" + ObjectName() + "' could not load scene '" + sceneName +
                       "'. Add it to Build Settings.",
                   this);
        return;
    }
    // A handle left from an earlier run is stopped first, so two coroutines never move the same
    // crawl.
    if (sequenceRoutine)
        StopSequence(sequenceRoutine);
    sequenceRoutine = StartSequence(PlaySequence(sceneName, additionalObjectsToHide));
}

// The parameters are taken by value on purpose: the coroutine outlives the call to `Begin`, and
// references to the caller's arguments, such as the temporary list made in `Play`, would dangle
// after the first `co_await`.
Sequence MainMenuIntroSequence::PlaySequence(std::string sceneName,
                                             std::vector<Ref<GameObject>> additionalObjectsToHide) {
    isPlaying = true;
    EnsureAudioSources();
    ResetVisualState();
    // Hiding comes before showing, so an object named in both kinds of list ends up visible.
    SetObjectsActive(objectsToHideOnBegin, false);
    SetObjectsActive(additionalObjectsToHide, false);
    SetObjectsActive(objectsToShowOnBegin, true);
    // Has to follow `ResetVisualState`, which switches this root off.
    if (GameObject* root = crawlRoot.Get())
        root->SetActive(true);
    ApplyCrawlPose(0.0f);
    PlayMusic();
    PlayNarrator();

    // Resolved once, so a clip or duration changed during the crawl does not alter its pace.
    const float duration = ResolveSequenceDuration();
    float elapsed = 0.0f;
    while (elapsed < duration) {
        elapsed += GetWorld().GetClock().deltaTime;
        // With a duration of 10 s and frames of 2.5 s the crawl is posed at 0.25, 0.5, 0.75 and 1.
        // The clamp absorbs a last frame that runs past the end.
        ApplyCrawlPose(duration > 0.0001f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f);
        co_await NextFrame{};
    }
    ApplyCrawlPose(1.0f);
    if (extraDelayBeforeLoad > 0.0f)
        co_await Seconds(extraDelayBeforeLoad);
    // The music and the voice-over play on until the menu scene goes.
    GetWorld().Scenes().LoadScene(sceneName);
}

void MainMenuIntroSequence::ResetVisualState() {
    if (GameObject* root = crawlRoot.Get())
        root->SetActive(false);
    ApplyCrawlPose(0.0f);
}

float MainMenuIntroSequence::ResolveSequenceDuration() const {
    if (useNarratorClipLength && narratorVoiceover && narratorVoiceover->Length() > 0.01f)
        return narratorVoiceover->Length();
    return std::max(crawlDuration, 0.01f);
}

// Takes progress from 0 to 1 and needs all three transforms; if one is missing the crawl stays put
// while the sequence still runs its full time. The start and end transforms are only read, as
// markers.
void MainMenuIntroSequence::ApplyCrawlPose(float normalized) {
    RectTransform* crawl = crawlTransform.Get();
    const RectTransform* start = crawlStartPose.Get();
    const RectTransform* end = crawlEndPose.Get();
    if (!crawl || !start || !end)
        return;
    float t = math::Clamp01(normalized);
    // Without a curve, progress stays linear. A curve value of 1.2 is cut to 1 below.
    if (!crawlCurve.Empty())
        t = crawlCurve.Evaluate(t);
    // A curve may overshoot; the crawl stops at the end pose (and at the start pose below 0).
    t = math::Clamp01(t);
    crawl->anchoredPosition3D = math::Lerp(start->anchoredPosition3D, end->anchoredPosition3D, t);
    crawl->SetLocalRotation(math::Slerp(start->LocalRotation(), end->LocalRotation(), t));
    crawl->SetLocalScale(math::Lerp(start->LocalScale(), end->LocalScale(), t));
}

// Sources already assigned are kept, but their settings are still overwritten by
// `ConfigureAudioSource`. Calling this again is harmless, since existing sources are found and
// reused.
void MainMenuIntroSequence::EnsureAudioSources() {
    if (!narratorAudioSource)
        narratorAudioSource = GetOrCreateAudioSource("NarratorAudioSource");
    if (!musicAudioSource)
        musicAudioSource = GetOrCreateAudioSource("MusicAudioSource");
    ConfigureAudioSource(narratorAudioSource.Get(), false);
    ConfigureAudioSource(musicAudioSource.Get(), true);
}

// Looks only at direct children, skipping destroyed ones that are still listed. If the first match
// has no source, a second child of the same name is created next to it.
AudioSource* MainMenuIntroSequence::GetOrCreateAudioSource(const std::string& sourceName) {
    for (Transform* child : GetTransform().Children()) {
        GameObject& object = child->GetGameObject();
        if (object.IsDestroyed() || object.Name() != sourceName)
            continue;
        if (AudioSource* existing = object.GetComponent<AudioSource>())
            return existing;
        // A child of that name without a source is left alone; the first one decides.
        break;
    }
    GameObject& object = GetWorld().CreateObject(sourceName, GetGameObject().GetScene());
    object.GetTransform().SetParent(&GetTransform(), false);
    AudioSource& source = object.AddComponent<AudioSource>();
    return &source;
}

// With `playOnAwake` off, starting the sound is left to `PlayNarrator` and `PlayMusic`.
void MainMenuIntroSequence::ConfigureAudioSource(AudioSource* source, bool shouldLoop) {
    if (!source)
        return;
    source->playOnAwake = false;
    source->loop = shouldLoop;
    source->spatialBlend = 0.0f;
}

// Without a source or clip the intro simply runs silent. Volume is applied at each start, so an
// edited value takes effect on the next run.
void MainMenuIntroSequence::PlayNarrator() {
    AudioSource* source = narratorAudioSource.Get();
    if (!source || !narratorVoiceover)
        return;
    source->Stop();
    source->clip = narratorVoiceover;
    source->loop = false;
    source->volume = narratorVolume;
    source->Play();
}

// Set to loop because the crawl and the extra delay may outlast the clip.
void MainMenuIntroSequence::PlayMusic() {
    AudioSource* source = musicAudioSource.Get();
    if (!source || !loopingMusic)
        return;
    source->Stop();
    source->clip = loopingMusic;
    source->loop = true;
    source->volume = musicVolume;
    source->Play();
}

void MainMenuIntroSequence::SetObjectsActive(const std::vector<Ref<GameObject>>& objects, bool isActive) {
    for (const Ref<GameObject>& entry : objects)
        if (GameObject* object = entry.Get())
            object->SetActive(isActive);
}

// The minimum of 0.01 for `crawlDuration` matches the floor in `ResolveSequenceDuration`, which
// also covers values set from code.
void MainMenuIntroSequence::Reflect(TypeBuilder<MainMenuIntroSequence>& type) {
    type.Field("crawlRoot", &MainMenuIntroSequence::crawlRoot, {.group = "Crawl"})
        .Field("crawlTransform", &MainMenuIntroSequence::crawlTransform, {.group = "Crawl"})
        .Field("crawlStartPose", &MainMenuIntroSequence::crawlStartPose, {.group = "Crawl"})
        .Field("crawlEndPose", &MainMenuIntroSequence::crawlEndPose, {.group = "Crawl"})
        .Field("crawlDuration", &MainMenuIntroSequence::crawlDuration,
               {.group = "Crawl", .limit = FieldLimit::Min(0.01)})
        .Field("useNarratorClipLength", &MainMenuIntroSequence::useNarratorClipLength, {.group = "Crawl"})
        .Field("crawlCurve", &MainMenuIntroSequence::crawlCurve, {.group = "Crawl"})
        .Field("narratorAudioSource", &MainMenuIntroSequence::narratorAudioSource, {.group = "Audio"})
        .AssetField<AudioClip>("narratorVoiceover", &MainMenuIntroSequence::narratorVoiceover, {.group = "Audio"})
        .Field("narratorVolume", &MainMenuIntroSequence::narratorVolume,
               {.group = "Audio", .limit = FieldLimit::Range(0, 1)})
        .Field("musicAudioSource", &MainMenuIntroSequence::musicAudioSource, {.group = "Audio"})
        .AssetField<AudioClip>("loopingMusic", &MainMenuIntroSequence::loopingMusic,
                               {.group = "Audio"})
        .Field("musicVolume", &MainMenuIntroSequence::musicVolume,
               {.group = "Audio", .limit = FieldLimit::Range(0, 1)})
        .Field("objectsToShowOnBegin", &MainMenuIntroSequence::objectsToShowOnBegin, {.group = "Visibility"})
        .Field("objectsToHideOnBegin", &MainMenuIntroSequence::objectsToHideOnBegin, {.group = "Visibility"})
        .Field("extraDelayBeforeLoad", &MainMenuIntroSequence::extraDelayBeforeLoad,
               {.group = "Scene Loading", .limit = FieldLimit::Min(0)})
        .State("IsPlaying", &MainMenuIntroSequence::IsPlaying)
        .SinglePerObject();
}

} // namespace bl
