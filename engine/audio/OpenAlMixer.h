#pragma once
#include "engine/audio/AudioReverbPreset.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bl {

class AudioClip;
class AudioDecodeWorker;
class AudioSource;
class AudioStream;
class AudioSystem;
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
///
/// A decoded clip is one buffer; a streamed clip plays through a queue of buffers that the
/// mixer refills with its stream's decoded blocks (looping by going on with the clip's start,
/// never with AL_LOOPING), started at the same sample position, with the same sub-sample
/// fraction and start fade, as the decoded clip would be, so both sound the same.
class OpenAlMixer {
public:
    /// Who decodes the blocks of streamed voices.
    enum class StreamFeed {
        /// The world's decode worker, ahead of the play position (output devices in real time:
        /// the frame never waits for a decode). Without a worker, the mixer decodes in Sync.
        Ahead,
        /// The mixer itself, in FeedStreams before each render, exactly what the render reads
        /// (the capture device at game-time pace: the same run mixes the same samples).
        BeforeRender,
    };

    /// Creates a context on an open ALCdevice (`device`, kept open by the caller) with the
    /// zero-terminated ALC attribute list. Null with a reason when the context fails.
    static std::unique_ptr<OpenAlMixer> Create(void* device, const int* attributes, StreamFeed feed,
                                               std::string& error);
    ~OpenAlMixer();
    OpenAlMixer(const OpenAlMixer&) = delete;
    OpenAlMixer& operator=(const OpenAlMixer&) = delete;

    /// Brings the context in line with the world: listener, voices started, moved, paused or gone.
    void Sync(const AudioSystem& world);
    /// BeforeRender feed: queues every streamed voice's blocks for the next `frames` frames of
    /// the mix (decoding them now). Returns how many of those frames the queues cover (fewer
    /// only when a voice reads faster than its queue holds; at least 1): render no more.
    int FeedStreams(int frames);
    /// Voices the context is playing now (paused and finished ones not counted).
    int PlayingVoices() const;
    /// Whether the context has the EFX extension (reverb presets are heard).
    bool HasReverb() const { return efx_; }
    /// Makes this mixer's context the current OpenAL context.
    void MakeCurrent() const;

    /// Most voices heard at once; more are silent until one ends.
    static constexpr int MaxVoices = 64;
    /// Buffers queued at most per streamed voice.
    static constexpr int StreamBuffers = 8;

private:
    struct QueuedBuffer {
        unsigned int buffer = 0;
        std::size_t frames = 0;
    };
    struct Slot {
        unsigned int source = 0;
        std::uint64_t voiceId = 0;
        std::uint64_t frame = 0;
        int sendSlot = -1;
        // A streamed voice: its stream, the slot's own buffers (made at its first streamed
        // voice, kept for the next), the ones queued in play order and the free ones.
        std::shared_ptr<AudioStream> stream;
        std::array<unsigned int, StreamBuffers> buffers{};
        std::array<QueuedBuffer, StreamBuffers> queue{};
        int queueHead = 0;
        int queued = 0;
        std::array<unsigned int, StreamBuffers> free{};
        int freeCount = 0;
        /// Where in the first queued block the voice starts, frames (with its fraction).
        double startOffset = 0;
        /// The voice's time when the stream was made, seconds.
        double startTime = 0;
        /// The voice's time now, seconds.
        double voiceTime = 0;
        float pitch = 1.0f;
        bool primed = false;
        bool wantPlaying = false;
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

    /// How one voice is heard this frame: from its source, or from a fading voice's settings.
    struct VoiceMix {
        float gain = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        float minDistance = 1.0f;
        float maxDistance = 500.0f;
        bool linearRolloff = false;
        bool paused = false;
        AudioReverbPreset preset = AudioReverbPreset::Off;
    };

    OpenAlMixer() = default;
    void SyncVoice(const AudioVoice& voice, const VoiceMix& mix, const float* position);
    Slot* FindSlot(std::uint64_t voiceId);
    Slot* FreeSlot();
    void StopSlot(Slot& slot);
    /// Every stream buffer of the slot free again, nothing queued.
    void ResetStreamQueue(Slot& slot);
    unsigned int BufferFor(const std::shared_ptr<const AudioClip>& clip);
    unsigned int EffectSlotFor(AudioReverbPreset preset);
    bool StartStream(Slot& slot, const AudioVoice& voice, bool loop);
    /// Unqueues what has played and queues ready blocks until `frames` frames lie ahead of the
    /// play position (decoding them when the mixer feeds its streams itself); then primes and
    /// starts, pauses or restarts the source. Returns the frames queued ahead.
    std::size_t PumpStream(Slot& slot, std::size_t frames, bool decode);
    bool QueueBlock(Slot& slot, const float* samples, std::size_t frames);
    void UploadBlock(unsigned int buffer, const float* samples, std::size_t frames, int channels,
                     int frequency);

    void* context_ = nullptr;
    int frequency_ = 48000;
    StreamFeed feed_ = StreamFeed::Ahead;
    AudioDecodeWorker* worker_ = nullptr;
    bool efx_ = false;
    bool sourceDistanceModel_ = false;
    bool float32_ = false;
    bool sampleOffsetInDoubles_ = false;
    bool warnedFull_ = false;
    std::uint64_t frame_ = 0;
    std::vector<std::int16_t> pcm_; // one block converted for a context without float buffers
    std::array<Slot, MaxVoices> slots_{};
    std::map<const AudioClip*, Buffer> buffers_;
    std::array<ReverbSlot, AudioReverbPresetCount> reverbs_{};
};

} // namespace bl
