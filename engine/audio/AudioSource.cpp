/*
 * Keeps what one source is playing as plain state: a main voice and a list of one-shots. Play and
 * PlayOneShot fill in a voice under a new id, Advance moves the positions by game time and drops
 * what has ended, and Stop hands copies to the audio system for fading before it clears them. The
 * pointer to that system is held from OnEnable to OnDisable, so a fade can only begin in between.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioTrace.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace bl {
namespace {

/// A few overlapping one-shots are common (footsteps, clicks); reserving them keeps starting one
/// from allocating during play.
constexpr std::size_t ReservedOneShots = 8;

// The first id is 1, which leaves 0 for a main voice that is stopped or ended. The counter has no
// lock, so voices must be started from one thread at a time.
std::uint64_t NextVoiceId() {
    static std::uint64_t last = 0;
    return ++last;
}

} // namespace

AudioSource::AudioSource() {
    oneShots_.reserve(ReservedOneShots);
}

bool AudioSource::CanStart(const char* operation) const {
    if (IsActiveAndEnabled() && !IsDestroyed())
        return true;
    Log::Warning(std::string("AudioSource on '") + ObjectName() + "': " + operation +
                     " ignored, the source is disabled or its object is inactive",
                 this);
    return false;
}

void AudioSource::Play() {
    if (!clip || !CanStart("Play"))
        return;
    // `clip` may have been swapped for a shorter one since SetTime: a position of 8 s kept for a 5
    // s clip starts at 5.
    const double start = seeked_ ? std::min<double>(main_.time, clip->Length()) : 0.0;
    main_.clip = clip;
    main_.time = start;
    main_.volumeScale = 1.0f;
    main_.pitch = pitch;
    main_.oneShot = false;
    main_.id = NextVoiceId();
    playing_ = true;
    // This also lets go of one-shots that Pause was holding, since they share the flag.
    paused_ = false;
    seeked_ = false;
    TraceAudio("play", *this, &main_);
}

void AudioSource::Pause() {
    if (paused_ || (!playing_ && oneShots_.empty()))
        return;
    paused_ = true;
    TraceAudio("pause", *this, playing_ ? &main_ : nullptr);
}

void AudioSource::UnPause() {
    if (!paused_)
        return;
    paused_ = false;
    TraceAudio("unpause", *this, playing_ ? &main_ : nullptr);
}

void AudioSource::Stop() {
    const bool sounding = playing_ || !oneShots_.empty();
    if (sounding)
        TraceAudio("stop", *this, playing_ ? &main_ : nullptr);
    // FadeOut reads the voices and the source's paused flag, so it has to run before the resets
    // below.
    if (sounding && stopFadeTime > 0.0f && audioSystem_) {
        if (playing_)
            audioSystem_->FadeOut(*this, main_, stopFadeTime);
        for (const AudioVoice& voice : oneShots_)
            audioSystem_->FadeOut(*this, voice, stopFadeTime);
    }
    // The reset runs even when nothing was sounding, so it also drops a pending seek: SetTime(3),
    // Stop, Play starts at 0.
    playing_ = false;
    paused_ = false;
    seeked_ = false;
    main_.time = 0;
    main_.clip.reset();
    main_.id = 0;
    oneShots_.clear();
}

void AudioSource::SetTime(float seconds) {
    const std::shared_ptr<const AudioClip>& target = playing_ ? main_.clip : clip;
    const double length = target ? target->Length() : 0.0;
    // std::clamp would pass NaN through, so input that is not finite becomes 0 first. With a 10 s
    // clip, 12 gives 10 and -1 gives 0; without a clip the length is 0 and so is the position.
    main_.time = std::clamp<double>(std::isfinite(seconds) ? seconds : 0.0, 0.0, length);
    if (playing_)
        main_.id = NextVoiceId(); // a jump: devices restart their copy at the new position
    else
        seeked_ = true;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShotClip, float volumeScale) {
    if (!oneShotClip || !CanStart("PlayOneShot"))
        return;
    AudioVoice& voice = oneShots_.emplace_back();
    voice.clip = std::move(oneShotClip);
    voice.time = 0;
    voice.volumeScale = volumeScale;
    voice.pitch = pitch;
    voice.oneShot = true;
    voice.id = NextVoiceId();
    TraceAudio("oneShot", *this, &voice);
}

void AudioSource::Advance(float deltaTime) {
    if (paused_ || deltaTime <= 0)
        return;
    if (playing_) {
        main_.pitch = pitch;
        // Half a second at pitch 2 moves 1 s of clip time. A negative pitch counts as 0, so time
        // never runs backwards.
        main_.time += static_cast<double>(deltaTime) * std::max(pitch, 0.0f);
        const double length = main_.clip->Length();
        if (main_.time >= length) {
            if (loop) {
                // The overshoot carries over, so a loop keeps its rhythm: 2.4 s in a 2 s clip
                // becomes 0.4. A zero length is kept away from fmod, which would give NaN.
                main_.time = length > 0 ? std::fmod(main_.time, length) : 0.0;
            } else {
                TraceAudio("end", *this, &main_);
                playing_ = false;
                main_.time = 0;
                main_.clip.reset();
                main_.id = 0;
            }
        }
    }
    for (AudioVoice& voice : oneShots_)
        voice.time += static_cast<double>(deltaTime) * std::max(voice.pitch, 0.0f);
    // Erasing in place keeps the remaining one-shots in start order and frees nothing but clips.
    auto ended = std::remove_if(oneShots_.begin(), oneShots_.end(), [this](const AudioVoice& voice) {
        // remove_if tests each voice once, so each end is traced once. A voice held at its start
        // by a pitch of 0 or below stays in the list until Stop.
        if (voice.time < voice.clip->Length())
            return false;
        TraceAudio("end", *this, &voice);
        return true;
    });
    oneShots_.erase(ended, oneShots_.end());
}

void AudioSource::OnEnable() {
    audioSystem_ = &GetWorld().System<AudioSystem>();
    audioSystem_->Add(*this);
    if (playOnAwake && clip)
        Play();
}

void AudioSource::OnDisable() {
    // A source that goes out of the scene falls silent, as a player would hear it.
    Stop();
    if (audioSystem_)
        audioSystem_->Remove(*this);
    // Cleared last: Stop needs it above for the fade, and a Stop that comes later sees null and
    // starts none.
    audioSystem_ = nullptr;
}

// The numbers listed for rolloffMode have to match the order of AudioRolloffMode, where
// Logarithmic is 0 and Linear is 1.
void AudioSource::Reflect(TypeBuilder<AudioSource>& type) {
    type.AssetField<AudioClip>("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume, {.limit = FieldLimit::Range(0, 1)})
        .Field("pitch", &AudioSource::pitch, {.limit = FieldLimit::Range(-3, 3)})
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatialBlend", &AudioSource::spatialBlend,
               {.group = "3D Sound Settings", .limit = FieldLimit::Range(0, 1)})
        .Field("dopplerLevel", &AudioSource::dopplerLevel,
               {.group = "3D Sound Settings", .limit = FieldLimit::Range(0, 5)})
        .Field("minDistance", &AudioSource::minDistance,
               {.group = "3D Sound Settings", .limit = FieldLimit::Min(0)})
        .Field("maxDistance", &AudioSource::maxDistance,
               {.group = "3D Sound Settings", .limit = FieldLimit::Min(0)})
        .EnumField("rolloffMode", &AudioSource::rolloffMode, {{"Logarithmic", 0}, {"Linear", 1}},
                   {.group = "3D Sound Settings"})
        .Field("mute", &AudioSource::mute)
        .Field("stopFadeTime", &AudioSource::stopFadeTime, {.limit = FieldLimit::Min(0)})
        .Operation("Play", &AudioSource::Play)
        .Operation("Pause", &AudioSource::Pause)
        .Operation("UnPause", &AudioSource::UnPause)
        .Operation("Stop", &AudioSource::Stop);
}

} // namespace bl
