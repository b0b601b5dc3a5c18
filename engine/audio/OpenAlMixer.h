#pragma once
#include "engine/audio/AudioReverbPreset.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace bl {

class AudioClip;
class AudioSource;
class AudioWorld;
struct AudioVoice;

/// Mirrors an audio world into an OpenAL context: one OpenAL source per sounding voice, one
/// buffer per clip, one EFX effect slot per reverb preset in use. Shared by the capture and the
/// speaker devices; OpenAL types stay inside the .cpp so nothing else sees the backend.
///
/// How the world's settings map onto OpenAL, which has no spatial blend:
/// - every source is placed relative to the listener (AL_SOURCE_RELATIVE) at blend × its
///   position in the listener's frame, so blend 0 sits on the ear (heard the same everywhere,
///   no attenuation) and blend 1 at the object; in between the position is interpolated, which
///   also brings the sound nearer for the distance attenuation;
/// - logarithmic roll-off is AL_INVERSE_DISTANCE_CLAMPED and linear AL_LINEAR_DISTANCE_CLAMPED,
///   chosen per source (AL_EXT_source_distance_model), with reference distance = minDistance,
///   maximum distance = maxDistance and roll-off factor 1;
/// - a pitch of 0 or below pauses the OpenAL copy, as the world holds such a sound;
/// - the Doppler level is not applied: the world keeps no velocities.
class OpenAlMixer {
public:
    /// Creates a context on an open ALCdevice (`device`, kept open by the caller) with the
    /// zero-terminated ALC attribute list. Null with a reason when the context fails.
    static std::unique_ptr<OpenAlMixer> Create(void* device, const int* attributes, std::string& error);
    ~OpenAlMixer();
    OpenAlMixer(const OpenAlMixer&) = delete;
    OpenAlMixer& operator=(const OpenAlMixer&) = delete;

    /// Brings the context in line with the world: listener, voices started, moved, paused or gone.
    void Sync(const AudioWorld& world);
    /// Voices the context is playing now (paused and finished ones not counted).
    int PlayingVoices() const;
    /// Whether the context has the EFX extension (reverb presets are heard).
    bool HasReverb() const { return efx_; }
    /// Makes this mixer's context the current OpenAL context.
    void MakeCurrent() const;

    /// Most voices heard at once; more are silent until one ends.
    static constexpr int MaxVoices = 64;

private:
    struct Slot {
        unsigned int source = 0;
        std::uint64_t voiceId = 0;
        std::uint64_t frame = 0;
        int sendSlot = -1;
    };
    struct Buffer {
        std::shared_ptr<const AudioClip> clip; // keeps the address from being reused
        unsigned int buffer = 0;
    };
    struct ReverbSlot {
        unsigned int slot = 0;
        unsigned int effect = 0;
        bool made = false;
    };

    OpenAlMixer() = default;
    void SyncVoice(const AudioSource& source, const AudioVoice& voice, float pitch, bool loop,
                   const float* position, AudioReverbPreset preset);
    Slot* FindSlot(std::uint64_t voiceId);
    Slot* FreeSlot();
    unsigned int BufferFor(const std::shared_ptr<const AudioClip>& clip);
    unsigned int EffectSlotFor(AudioReverbPreset preset);

    void* context_ = nullptr;
    bool efx_ = false;
    bool sourceDistanceModel_ = false;
    bool float32_ = false;
    bool warnedFull_ = false;
    std::uint64_t frame_ = 0;
    std::array<Slot, MaxVoices> slots_{};
    std::map<const AudioClip*, Buffer> buffers_;
    std::array<ReverbSlot, AudioReverbPresetCount> reverbs_{};
};

} // namespace bl
