#pragma once
#include "engine/audio/AudioDevice.h"

#include <memory>
#include <string>

namespace bl {

class OpenAlMixer;

/// Plays the world's audio on an OpenAL output device (the system's default one unless named),
/// with EFX reverb presets. OpenAL mixes in real time on its own thread; each frame this device
/// only brings OpenAL's sources in line with the world.
class OpenAlAudioDevice final : public AudioDevice {
public:
    /// Opens `deviceName` (empty for the default output). Null with a reason when no device or
    /// context opens.
    static std::unique_ptr<OpenAlAudioDevice> Open(const std::string& deviceName, std::string& error);
    ~OpenAlAudioDevice() override;

    const char* Name() const override { return "openal"; }
    void Render(const AudioSystem& world, float deltaTime) override;

    /// The mixer (for tests that ask OpenAL what it plays).
    const OpenAlMixer& Mixer() const { return *mixer_; }

private:
    OpenAlAudioDevice() = default;

    void* device_ = nullptr;
    std::unique_ptr<OpenAlMixer> mixer_;
};

} // namespace bl
