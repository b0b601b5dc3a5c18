#pragma once
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioReverbPreset.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Math.h"
#include "engine/core/WorldSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace bl {

class AudioDecodeWorker;
class AudioListener;
class AudioReverbFilter;
class AudioSource;

/// A sound that goes on after its source stopped it, getting quieter until it is silent: what an
/// AudioSource with a stop fade leaves behind when it stops (also when it leaves the scene). It
/// keeps the source's settings as they were at the stop, and its voice's id, so a device goes on
/// with the copy it was playing instead of starting it again.
struct FadingVoice {
    AudioVoice voice;
    /// The source's volume (0 when it was muted) times the voice's volume scale, at the stop.
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    /// Where the source was, world space, and its 3D settings.
    Vector3 position{0.0f};
    float spatialBlend = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    bool linearRolloff = false;
    AudioReverbPreset reverbPreset = AudioReverbPreset::Off;
    /// Seconds of the fade, and the seconds still to go.
    float fadeTime = 0.0f;
    float remaining = 0.0f;
    /// The factor on `volume` now: 1 at the stop, falling in a straight line to 0 at its end.
    float Gain() const { return fadeTime > 0.0f ? std::clamp(remaining / fadeTime, 0.0f, 1.0f) : 0.0f; }
};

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
    const std::vector<AudioSource*>& Sources() const {
        if (sourceHoles_ > 0)
            CloseSourceHoles();
        return sources_;
    }
    /// The reverb a source is heard with: the first live filter on its own object (Off when there
    /// is none).
    AudioReverbPreset ReverbPresetOf(const AudioSource& source) const;

    void Add(AudioSource& source);
    void Remove(AudioSource& source);
    void Add(AudioListener& listener);
    void Remove(AudioListener& listener);
    void Add(AudioReverbFilter& filter);
    void Remove(AudioReverbFilter& filter);

    /// Sounds that fade out after their source stopped them, oldest first (see FadingVoice).
    const std::vector<FadingVoice>& FadingVoices() const { return fading_; }
    /// Lets `voice` of `source` fade out over `seconds` instead of ending now; the source calls it
    /// as it stops. A paused source's voices, and voices of a clip already played through, end.
    void FadeOut(const AudioSource& source, const AudioVoice& voice, float seconds);

    /// Renders on the device, then advances play state (see the class comment).
    void Present() override;
    /// Advances every live source and fading voice by `deltaTime` seconds of game time without
    /// rendering.
    void Advance(float deltaTime);

private:
    // Declared first so that it outlives the device, whose streams it fills.
    std::unique_ptr<AudioDecodeWorker> worker_;
    std::unique_ptr<AudioDevice> device_;
    /// Closes the places left by removed sources, keeping the order (see Remove).
    void CloseSourceHoles() const;

    /// A removed source leaves an empty place, closed before the list is next read, so that a
    /// scene's many sources leave in time linear in their number.
    mutable std::vector<AudioSource*> sources_;
    mutable int sourceHoles_ = 0;
    std::vector<AudioListener*> listeners_;
    std::vector<AudioReverbFilter*> filters_;
    std::vector<FadingVoice> fading_;
    bool warnedNoOutput_ = false;
};

} // namespace bl
