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

namespace bl {
namespace {

/// Scenes hold a few dozen sources; reserving keeps enabling one from allocating mid-play.
constexpr std::size_t ReservedSources = 128;
constexpr std::size_t ReservedFilters = 64;
constexpr std::size_t ReservedListeners = 4;

template <class T> void AddOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end())
        list.push_back(&item);
}

} // namespace

AudioSystem::AudioSystem(World& world) : WorldSystem(world), device_(std::make_unique<NoneAudioDevice>()) {
    sources_.reserve(ReservedSources);
    filters_.reserve(ReservedFilters);
    listeners_.reserve(ReservedListeners);
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
    // The old device finishes (a capture writes its file) before the new one opens its own.
    device_.reset();
    device_ = device ? std::move(device) : std::make_unique<NoneAudioDevice>();
}

bool AudioSystem::UseCaptureDevice(const std::string& path, std::string& error) {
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
    AddOnce(sources_, source);
}
void AudioSystem::Remove(AudioSource& source) {
    std::erase(sources_, &source);
}
void AudioSystem::Add(AudioListener& listener) {
    std::erase(listeners_, &listener);
    listeners_.push_back(&listener);
}
void AudioSystem::Remove(AudioListener& listener) {
    std::erase(listeners_, &listener);
}
void AudioSystem::Add(AudioReverbFilter& filter) {
    AddOnce(filters_, filter);
}
void AudioSystem::Remove(AudioReverbFilter& filter) {
    std::erase(filters_, &filter);
}

void AudioSystem::Present() {
    const float deltaTime = world_.GetClock().deltaTime;
    device_->Render(*this, deltaTime);
    Advance(deltaTime);
}

void AudioSystem::Advance(float deltaTime) {
    // Advancing only changes play state; no source leaves the list meanwhile.
    for (AudioSource* source : sources_)
        source->Advance(deltaTime);
}

} // namespace bl
