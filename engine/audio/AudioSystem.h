#pragma once
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioReverbPreset.h"
#include "engine/core/WorldSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace bl {

class AudioDecodeWorker;
class AudioListener;
class AudioReverbFilter;
class AudioSource;

/// The world's audio: keeps the live listeners, sources and reverb filters (they add themselves
/// when enabled and leave when disabled), advances play state by game time and hands the state
/// to its device. Reach it through `world.System<AudioSystem>()`.
///
/// Once per frame, in the presentation step (after late updates): the device renders the frame's
/// `deltaTime` of game time from the current state, then every source advances by that time, so
/// a sound started during a frame is heard from its start in that same frame.
class AudioSystem final : public WorldSystem {
public:
    static constexpr SystemOrder Order = SystemOrder::Audio;
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    /// Replaces the device (the old one is closed first). Null selects the none device.
    void SetDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& Device() { return *device_; }
    const AudioDevice& Device() const { return *device_; }
    /// Mixes everything heard from now on, at game-time pace, into a stereo WAV file at `path`
    /// (complete once the device is replaced or the world ends). False with a reason when the
    /// mixer or the file cannot be opened; the device then stays as it was.
    bool UseCaptureDevice(const std::string& path, std::string& error);
    /// Plays to an output device (the default one when `deviceName` is empty). Where none opens,
    /// warns once per world and keeps the device it had (none by default). True when it opened;
    /// the world's decode worker then starts.
    bool UseOutputDevice(const std::string& deviceName = {});
    /// The thread that decodes streamed voices and freshly loaded clips ahead for a real-time
    /// output; null until UseOutputDevice opens one (the none and capture devices need none).
    AudioDecodeWorker* DecodeWorker() const { return worker_.get(); }

    /// The heard listener: the live one that became live last, or nullptr.
    AudioListener* Listener() const { return listeners_.empty() ? nullptr : listeners_.back(); }
    /// Live sources in the order they became live.
    const std::vector<AudioSource*>& Sources() const { return sources_; }
    /// The reverb a source is heard with: the first live filter on its own object (Off when there
    /// is none).
    AudioReverbPreset ReverbPresetOf(const AudioSource& source) const;

    void Add(AudioSource& source);
    void Remove(AudioSource& source);
    void Add(AudioListener& listener);
    void Remove(AudioListener& listener);
    void Add(AudioReverbFilter& filter);
    void Remove(AudioReverbFilter& filter);

    /// Renders on the device, then advances play state (see the class comment).
    void Present() override;
    /// Advances every live source by `deltaTime` seconds of game time without rendering.
    void Advance(float deltaTime);

private:
    // Declared first so that it outlives the device, whose streams it fills.
    std::unique_ptr<AudioDecodeWorker> worker_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    std::vector<AudioReverbFilter*> filters_;
    bool warnedNoOutput_ = false;
};

} // namespace bl
