/*
 * Holds the world's live sources, listeners and reverb filters, and drives playback once per
 * frame. Present lets the device render the current state, then Advance moves each listed source
 * and each fading voice on. A source that stops can leave a copy of its voice here through
 * FadeOut; the copy does not point back to the source, so it can outlast it.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioDecodeWorker.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioReverbFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/CaptureAudioDevice.h"
#include "engine/audio/NoneAudioDevice.h"
#include "engine/audio/OpenAlAudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace bl {
namespace {

/// Scenes hold a few dozen sources; reserving keeps enabling one from allocating mid-play.
constexpr std::size_t ReservedSources = 128;
constexpr std::size_t ReservedFilters = 64;
constexpr std::size_t ReservedListeners = 4;
/// A scene change fades out a handful of sounds at once (music, ambience).
constexpr std::size_t ReservedFadingVoices = 16;

template <class T> void AddOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end())
        list.push_back(&item);
}

} // namespace

// Starting on the none device means there is a device from the outset, so Present and Device use
// it without a null check.
AudioSystem::AudioSystem(World& world) : WorldSystem(world), device_(std::make_unique<NoneAudioDevice>()) {
    sources_.reserve(ReservedSources);
    filters_.reserve(ReservedFilters);
    listeners_.reserve(ReservedListeners);
    fading_.reserve(ReservedFadingVoices);
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
    // The old device finishes (a capture writes its file) before the new one opens its own.
    device_.reset();
    device_ = device ? std::move(device) : std::make_unique<NoneAudioDevice>();
}

bool AudioSystem::UseCaptureDevice(const std::string& path, std::string& error) {
    // Opened before the current device is let go, so a failure leaves that one in place.
    std::unique_ptr<CaptureAudioDevice> capture = CaptureAudioDevice::Open({.path = path}, error);
    if (!capture)
        return false;
    SetDevice(std::move(capture));
    return true;
}

bool AudioSystem::UseOutputDevice(const std::string& deviceName) {
    std::string error;
    std::unique_ptr<OpenAlAudioDevice> output = OpenAlAudioDevice::Open(deviceName, error);
    if (!output) {
        if (!warnedNoOutput_)
            Log::Warning("Audio: " + error + "; running without sound");
        warnedNoOutput_ = true;
        return false;
    }
    // Made only after an output has opened, and kept when the device is replaced later.
    if (!worker_)
        worker_ = std::make_unique<AudioDecodeWorker>();
    SetDevice(std::move(output));
    return true;
}

AudioReverbPreset AudioSystem::ReverbPresetOf(const AudioSource& source) const {
    const GameObject* object = &source.GetGameObject();
    for (const AudioReverbFilter* filter : filters_)
        if (&filter->GetGameObject() == object)
            return filter->reverbPreset;
    return AudioReverbPreset::Off;
}

void AudioSystem::Add(AudioSource& source) {
    // A source knows its place: no search of the list for it.
    const int slot = source.audioSlot_;
    // The slot is believed only if the list really has this source there, which also makes a
    // second Add do nothing.
    if (slot >= 0 && slot < static_cast<int>(sources_.size()) &&
        sources_[static_cast<std::size_t>(slot)] == &source)
        return;
    // Holes count in the size, so the slot fits the list as it stands; CloseSourceHoles renumbers
    // it later.
    source.audioSlot_ = static_cast<int>(sources_.size());
    sources_.push_back(&source);
}
void AudioSystem::Remove(AudioSource& source) {
    const int slot = source.audioSlot_;
    if (slot < 0 || slot >= static_cast<int>(sources_.size()) ||
        sources_[static_cast<std::size_t>(slot)] != &source)
        return;
    // Erasing the entry here would shift every later source and make its slot wrong.
    sources_[static_cast<std::size_t>(slot)] = nullptr;
    source.audioSlot_ = -1;
    ++sourceHoles_;
}
// [A, null, C] becomes [A, C], and the slot of C goes from 2 to 1. `kept` never passes the place
// being read, so moving entries within the list loses none.
void AudioSystem::CloseSourceHoles() const {
    std::size_t kept = 0;
    for (AudioSource* source : sources_)
        if (source) {
            source->audioSlot_ = static_cast<int>(kept);
            sources_[kept++] = source;
        }
    sources_.resize(kept);
    sourceHoles_ = 0;
}
void AudioSystem::Add(AudioListener& listener) {
    // Adding a listener again moves it to the back, which is where Listener looks for the heard
    // one.
    std::erase(listeners_, &listener);
    listeners_.push_back(&listener);
}
void AudioSystem::Remove(AudioListener& listener) {
    std::erase(listeners_, &listener);
}
void AudioSystem::Add(AudioReverbFilter& filter) {
    // A filter added again keeps its place, which matters because ReverbPresetOf takes the first
    // match.
    AddOnce(filters_, filter);
}
void AudioSystem::Remove(AudioReverbFilter& filter) {
    std::erase(filters_, &filter);
}

void AudioSystem::FadeOut(const AudioSource& source, const AudioVoice& voice, float seconds) {
    // The negated comparison turns NaN away too.
    if (!(seconds > 0.0f) || !voice.clip || source.IsPaused() || voice.time >= voice.clip->Length())
        return;
    FadingVoice& fading = fading_.emplace_back();
    fading.voice = voice;
    fading.volume = source.mute ? 0.0f : source.volume * voice.volumeScale;
    // The main voice's own pitch is refreshed only in Play and Advance, so the source's current
    // value is taken instead.
    fading.pitch = voice.oneShot ? voice.pitch : source.pitch;
    fading.loop = !voice.oneShot && source.loop;
    fading.position = source.GetTransform().Position();
    fading.spatialBlend = source.spatialBlend;
    fading.minDistance = source.minDistance;
    fading.maxDistance = source.maxDistance;
    fading.linearRolloff = source.rolloffMode == AudioRolloffMode::Linear;
    fading.reverbPreset = ReverbPresetOf(source);
    fading.fadeTime = seconds;
    fading.remaining = seconds;
}

void AudioSystem::Present() {
    const float deltaTime = world_.GetClock().deltaTime;
    // Rendering first also lets a voice that ends in this frame be rendered before Advance drops
    // it.
    device_->Render(*this, deltaTime);
    Advance(deltaTime);
}

void AudioSystem::Advance(float deltaTime) {
    // Advancing only changes play state; no source leaves the list meanwhile.
    for (AudioSource* source : Sources())
        source->Advance(deltaTime);
    if (deltaTime <= 0.0f)
        return;
    for (FadingVoice& fading : fading_) {
        // The fade runs in game time whatever the pitch: 0.5 s into a 2 s fade, 1.5 s remain and
        // Gain is 0.75.
        fading.remaining -= deltaTime;
        fading.voice.time += static_cast<double>(deltaTime) * std::max(fading.pitch, 0.0f);
        const double length = fading.voice.clip->Length();
        if (fading.loop && length > 0.0 && fading.voice.time >= length)
            fading.voice.time = std::fmod(fading.voice.time, length);
    }
    // A looping voice was wrapped above, so it goes only when its fade is over; other voices may
    // reach the end of their clip sooner.
    std::erase_if(fading_, [](const FadingVoice& fading) {
        return fading.remaining <= 0.0f || fading.voice.time >= fading.voice.clip->Length();
    });
}

} // namespace bl
