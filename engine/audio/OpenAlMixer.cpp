/*
 * Each pass over the world gives every sounding voice an OpenAL source, refreshes its settings and
 * stops the sources whose voice was not seen in that pass. Decoded clips are uploaded whole once
 * and shared, while streamed clips run through a small ring of buffers that is emptied and
 * refilled as it plays. Sync must come first in a frame: it sets the pitch, clock and play state
 * from which FeedStreams works out how much each stream needs. Slots tie this together, with a
 * voice id of 0 marking a free one. The public calls make the mixer's context current and the
 * private helpers rely on that.
 */
#include "engine/audio/OpenAlMixer.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDecodeWorker.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioStream.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bl {
namespace {

/// EFX entry points, loaded once through alGetProcAddress (they are the same for every context).
struct Efx {
    LPALGENEFFECTS genEffects = nullptr;
    LPALDELETEEFFECTS deleteEffects = nullptr;
    LPALEFFECTI effecti = nullptr;
    LPALEFFECTF effectf = nullptr;
    LPALEFFECTFV effectfv = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
    // Looks up every entry point and reports success only when all are there, so a context with
    // part of EFX counts as having none and no caller needs to test single pointers.
    bool Load() {
        genEffects = reinterpret_cast<LPALGENEFFECTS>(alGetProcAddress("alGenEffects"));
        deleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(alGetProcAddress("alDeleteEffects"));
        effecti = reinterpret_cast<LPALEFFECTI>(alGetProcAddress("alEffecti"));
        effectf = reinterpret_cast<LPALEFFECTF>(alGetProcAddress("alEffectf"));
        effectfv = reinterpret_cast<LPALEFFECTFV>(alGetProcAddress("alEffectfv"));
        genSlots =
            reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(alGetProcAddress("alGenAuxiliaryEffectSlots"));
        deleteSlots = reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(
            alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
        sloti = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(alGetProcAddress("alAuxiliaryEffectSloti"));
        return genEffects && deleteEffects && effecti && effectf && effectfv && genSlots && deleteSlots &&
               sloti;
    }
};
// One table shared by all mixers. Its pointers are null until a Load succeeds, so call through it
// only where efx_ is true.
Efx& EfxFunctions() {
    static Efx efx;
    return efx;
}

/// The EFX parameters of each preset, in the order of AudioReverbPreset (Off has none).
const EFXEAXREVERBPROPERTIES& PresetProperties(AudioReverbPreset preset) {
    // Indexed by the enum's value, so a preset added in the middle of AudioReverbPreset needs its
    // row at the same place here. A row left out at the end would compile and give a reverb of all
    // zeros.
    static const EFXEAXREVERBPROPERTIES table[AudioReverbPresetCount] = {
        EFX_REVERB_PRESET_GENERIC, // Off: never used
        EFX_REVERB_PRESET_GENERIC,    EFX_REVERB_PRESET_PADDEDCELL,    EFX_REVERB_PRESET_ROOM,
        EFX_REVERB_PRESET_BATHROOM,   EFX_REVERB_PRESET_LIVINGROOM,    EFX_REVERB_PRESET_STONEROOM,
        EFX_REVERB_PRESET_AUDITORIUM, EFX_REVERB_PRESET_CONCERTHALL,   EFX_REVERB_PRESET_CAVE,
        EFX_REVERB_PRESET_ARENA,      EFX_REVERB_PRESET_HANGAR,        EFX_REVERB_PRESET_CARPETEDHALLWAY,
        EFX_REVERB_PRESET_HALLWAY,    EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
        EFX_REVERB_PRESET_FOREST,     EFX_REVERB_PRESET_CITY,          EFX_REVERB_PRESET_MOUNTAINS,
        EFX_REVERB_PRESET_QUARRY,     EFX_REVERB_PRESET_PLAIN,         EFX_REVERB_PRESET_PARKINGLOT,
        EFX_REVERB_PRESET_SEWERPIPE,  EFX_REVERB_PRESET_UNDERWATER,    EFX_REVERB_PRESET_DRUGGED,
        EFX_REVERB_PRESET_DIZZY,      EFX_REVERB_PRESET_PSYCHOTIC,
    };
    // There is no range check: the preset has to lie below AudioReverbPresetCount.
    return table[static_cast<int>(preset)];
}

// Fills an effect object with a preset, trying the EAX reverb first. The choice rests on the error
// state after setting the type, so that state must be clear on entry; EffectSlotFor's own error
// check leaves it so.
void LoadReverb(const Efx& efx, ALuint effect, const EFXEAXREVERBPROPERTIES& p) {
    efx.effecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    if (alGetError() == AL_NO_ERROR) {
        efx.effectf(effect, AL_EAXREVERB_DENSITY, p.flDensity);
        efx.effectf(effect, AL_EAXREVERB_DIFFUSION, p.flDiffusion);
        efx.effectf(effect, AL_EAXREVERB_GAIN, p.flGain);
        efx.effectf(effect, AL_EAXREVERB_GAINHF, p.flGainHF);
        efx.effectf(effect, AL_EAXREVERB_GAINLF, p.flGainLF);
        efx.effectf(effect, AL_EAXREVERB_DECAY_TIME, p.flDecayTime);
        efx.effectf(effect, AL_EAXREVERB_DECAY_HFRATIO, p.flDecayHFRatio);
        efx.effectf(effect, AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio);
        efx.effectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
        efx.effectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
        efx.effectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, p.flReflectionsPan);
        efx.effectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
        efx.effectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
        efx.effectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, p.flLateReverbPan);
        efx.effectf(effect, AL_EAXREVERB_ECHO_TIME, p.flEchoTime);
        efx.effectf(effect, AL_EAXREVERB_ECHO_DEPTH, p.flEchoDepth);
        efx.effectf(effect, AL_EAXREVERB_MODULATION_TIME, p.flModulationTime);
        efx.effectf(effect, AL_EAXREVERB_MODULATION_DEPTH, p.flModulationDepth);
        efx.effectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
        efx.effectf(effect, AL_EAXREVERB_HFREFERENCE, p.flHFReference);
        efx.effectf(effect, AL_EAXREVERB_LFREFERENCE, p.flLFReference);
        efx.effectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
        efx.effecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
        return;
    }
    // Without the EAX reverb, the standard reverb takes the parameters it shares.
    efx.effecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    // The standard reverb has no low-frequency gain or decay ratio, no panning, no echo and no
    // modulation, so presets that lean on these sound plainer here.
    efx.effectf(effect, AL_REVERB_DENSITY, p.flDensity);
    efx.effectf(effect, AL_REVERB_DIFFUSION, p.flDiffusion);
    efx.effectf(effect, AL_REVERB_GAIN, p.flGain);
    efx.effectf(effect, AL_REVERB_GAINHF, p.flGainHF);
    efx.effectf(effect, AL_REVERB_DECAY_TIME, p.flDecayTime);
    efx.effectf(effect, AL_REVERB_DECAY_HFRATIO, p.flDecayHFRatio);
    efx.effectf(effect, AL_REVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
    efx.effectf(effect, AL_REVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
    efx.effectf(effect, AL_REVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
    efx.effectf(effect, AL_REVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
    efx.effectf(effect, AL_REVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
    efx.effectf(effect, AL_REVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
    efx.effecti(effect, AL_REVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
}

/// The lowest pitch handed to OpenAL, which refuses 0 and below.
constexpr float MinimumPitch = 1e-3f;

/// Frames a stream's queue holds beyond what a render reads: OpenAL's resampler looks a few
/// dozen frames past the play position.
constexpr std::size_t StreamMargin = 128;

/// alSourcedSOFT (AL_SOFT_source_latency): sets a start offset with its fraction in double
/// precision, as OpenAL keeps it.
LPALSOURCEDSOFT SourcedFunction() {
    // The first call fixes the pointer for the rest of the process, so it has to come with a
    // context current. Create asks for it only after finding the extension.
    static const auto function = reinterpret_cast<LPALSOURCEDSOFT>(alGetProcAddress("alSourcedSOFT"));
    return function;
}

} // namespace

// Builds the mixer around a new context, then probes the optional features before any source
// exists, because the later calls choose their path by these flags.
std::unique_ptr<OpenAlMixer> OpenAlMixer::Create(void* device, const int* attributes, StreamFeed feed,
                                                 std::string& error) {
    auto* alcDevice = static_cast<ALCdevice*>(device);
    ALCcontext* context = alcCreateContext(alcDevice, attributes);
    if (!context) {
        error = "cannot create an OpenAL context (error " + std::to_string(alcGetError(alcDevice)) + ")";
        return nullptr;
    }
    std::unique_ptr<OpenAlMixer> mixer(new OpenAlMixer());
    // From here the mixer owns the context, and its destructor destroys it.
    mixer->context_ = context;
    mixer->MakeCurrent();
    // The extension test comes first, so the entry points are looked up only on a device that
    // offers EFX.
    mixer->efx_ = alcIsExtensionPresent(alcDevice, "ALC_EXT_EFX") && EfxFunctions().Load();
    mixer->sourceDistanceModel_ = alIsExtensionPresent("AL_EXT_source_distance_model");
    mixer->float32_ = alIsExtensionPresent("AL_EXT_FLOAT32");
    mixer->sampleOffsetInDoubles_ = alIsExtensionPresent("AL_SOFT_source_latency") && SourcedFunction();
    mixer->feed_ = feed;
    // The mix rate, which FeedStreams needs to turn frames of the mix into frames of a stream. If
    // the query yields nothing, the default of 48000 stays.
    ALCint frequency = 0;
    alcGetIntegerv(alcDevice, ALC_FREQUENCY, 1, &frequency);
    if (frequency > 0)
        mixer->frequency_ = frequency;
    // Scratch space for one stereo block, allocated once so that UploadBlock need not allocate
    // while streams play. It bounds what UploadBlock may convert: at most BlockFrames frames of
    // two channels.
    if (!mixer->float32_)
        mixer->pcm_.resize(AudioStream::BlockFrames * 2);
    if (mixer->sourceDistanceModel_)
        alEnable(AL_SOURCE_DISTANCE_MODEL);
    else
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED); // linear sources then fall back to inverse
    // Sources are made up front and reused by voice after voice. Where the implementation gives
    // fewer than MaxVoices, the remaining slots keep source 0 and FreeSlot passes over them.
    for (Slot& slot : mixer->slots_) {
        alGenSources(1, &slot.source);
        if (alGetError() != AL_NO_ERROR) {
            slot.source = 0;
            break;
        }
        // Positions are computed in the ear's frame by Sync, so OpenAL's own listener stays at its
        // defaults and is never moved.
        alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(slot.source, AL_MAX_GAIN, 4.0f); // one-shot volume scales may exceed 1
    }
    alGetError();
    return mixer;
}

// Takes things down in the order OpenAL's references demand: it refuses to delete a buffer still
// attached to a source, or an effect slot that a source still sends to. Sources therefore let go
// of both and are deleted first. The device must still be open at this point.
OpenAlMixer::~OpenAlMixer() {
    MakeCurrent();
    for (Slot& slot : slots_) {
        if (slot.stream)
            slot.stream->Cancel();
        if (slot.source) {
            alSourceStop(slot.source);
            alSourcei(slot.source, AL_BUFFER, 0);
            if (efx_)
                alSource3i(slot.source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
            alDeleteSources(1, &slot.source);
        }
        if (slot.buffers[0])
            alDeleteBuffers(StreamBuffers, slot.buffers.data());
    }
    for (auto& [clip, buffer] : buffers_)
        alDeleteBuffers(1, &buffer.buffer);
    if (efx_) {
        const Efx& efx = EfxFunctions();
        for (ReverbSlot& reverb : reverbs_)
            if (reverb.made) {
                // Unloads the effect from the slot before either is deleted.
                efx.sloti(reverb.slot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
                efx.deleteSlots(1, &reverb.slot);
                efx.deleteEffects(1, &reverb.effect);
            }
    }
    // A context should not be current while it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
}

// The current context is state of the whole process, so another mixer's call may have changed it
// since this one last ran. The switch is skipped when nothing changed.
void OpenAlMixer::MakeCurrent() const {
    // Capture and speaker devices may live side by side; each call works on its own context.
    if (alcGetCurrentContext() != context_)
        alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
}

// Asks OpenAL rather than the slots, since a slot keeps its voice while paused, and also after its
// sound has run out for as long as the world still lists the voice.
int OpenAlMixer::PlayingVoices() const {
    MakeCurrent();
    int playing = 0;
    for (const Slot& slot : slots_) {
        if (!slot.source || !slot.voiceId)
            continue;
        ALint state = AL_STOPPED;
        alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
        playing += state == AL_PLAYING;
    }
    return playing;
}

// Looks for a slot already playing this voice. Voice ids must not be 0, or the search would return
// a free slot as if it were in use.
OpenAlMixer::Slot* OpenAlMixer::FindSlot(std::uint64_t voiceId) {
    for (Slot& slot : slots_)
        if (slot.voiceId == voiceId)
            return &slot;
    return nullptr;
}

// The source test leaves out slots for which no OpenAL source could be made. Null means every
// usable source is taken.
OpenAlMixer::Slot* OpenAlMixer::FreeSlot() {
    for (Slot& slot : slots_)
        if (slot.source && !slot.voiceId)
            return &slot;
    return nullptr;
}

// Returns the clip's shared buffer, uploading it on first use, or 0 if the upload failed. Entries
// stay until the mixer goes, so a clip's samples and its OpenAL copy live at least that long.
unsigned int OpenAlMixer::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto found = buffers_.find(clip.get()); found != buffers_.end())
        return found->second.buffer;
    // First use of a clip: the one upload it gets. A short clip that nobody has decoded yet
    // decodes here (for the speakers the world's decode worker has done it after the load).
    const int channels = clip->Channels();
    const std::size_t frames = clip->FrameCount();
    std::vector<float> samples;
    const float* data = clip->Samples().data();
    int outChannels = channels;
    if (channels > 2) {
        // OpenAL places mono and stereo buffers only; fold wider layouts to mono.
        samples.resize(frames);
        // Averages the channels instead of summing them, so the result cannot exceed the loudest
        // one: with six channels and only one at 0.6, the mono sample is 0.1.
        for (std::size_t frame = 0; frame < frames; ++frame) {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += clip->Samples()[frame * channels + c];
            samples[frame] = sum / static_cast<float>(channels);
        }
        data = samples.data();
        outChannels = 1;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // Counts samples, not frames: 48000 stereo frames give 96000 samples, or 384000 bytes as
    // floats.
    const ALsizei count = static_cast<ALsizei>(frames * static_cast<std::size_t>(outChannels));
    if (float32_) {
        alBufferData(buffer, outChannels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32, data,
                     count * static_cast<ALsizei>(sizeof(float)), clip->Frequency());
    } else {
        // Clamping first keeps loud samples from wrapping round in 16 bits. 1.0 becomes 32767,
        // -1.0 becomes -32767, and 1.3 is held at 32767.
        std::vector<std::int16_t> pcm(static_cast<std::size_t>(count));
        for (ALsizei i = 0; i < count; ++i)
            pcm[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>(std::lround(std::clamp(data[i], -1.0f, 1.0f) * 32767.0f));
        alBufferData(buffer, outChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                     count * static_cast<ALsizei>(sizeof(std::int16_t)), clip->Frequency());
    }
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    // A failure is stored too, as buffer 0, so a clip that cannot be uploaded is not tried again
    // every frame; its voices stay silent.
    buffers_.emplace(clip.get(), Buffer{clip, buffer});
    return buffer;
}

// Makes the effect slot for a preset when a voice first asks for it, and shares it among all
// voices using that preset. Without EFX, or for Off, the null slot means no reverb.
unsigned int OpenAlMixer::EffectSlotFor(AudioReverbPreset preset) {
    if (!efx_ || preset == AudioReverbPreset::Off)
        return AL_EFFECTSLOT_NULL;
    ReverbSlot& reverb = reverbs_[static_cast<int>(preset)];
    if (!reverb.made) {
        const Efx& efx = EfxFunctions();
        // Set before the attempt, so a failure is final: the warning comes once and later calls
        // return the null slot.
        reverb.made = true;
        alGetError();
        efx.genEffects(1, &reverb.effect);
        efx.genSlots(1, &reverb.slot);
        if (alGetError() != AL_NO_ERROR) {
            Log::Warning("OpenAL: no effect slot left for the reverb preset " +
                         std::string(ToString(preset)));
            reverb.slot = AL_EFFECTSLOT_NULL;
            return AL_EFFECTSLOT_NULL;
        }
        LoadReverb(efx, reverb.effect, PresetProperties(preset));
        // Attaching copies the effect's parameters into the slot, so they have to be loaded before
        // this; later changes to the effect would not be heard until it is attached again.
        efx.sloti(reverb.slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(reverb.effect));
        alGetError();
    }
    return reverb.slot;
}

// Walks the playing sources and then the fading voices, passing each voice to SyncVoice with its
// settings and its place relative to the ear. Every voice so handled is stamped with the frame
// number, which is how the sweep at the end finds the ones that are gone.
void OpenAlMixer::Sync(const AudioSystem& world) {
    MakeCurrent();
    ++frame_;
    worker_ = feed_ == StreamFeed::Ahead ? world.DecodeWorker() : nullptr;
    // Without a listener the ear sits at the world's origin, unturned.
    Vector3 earPosition(0.0f);
    Quaternion earRotation = math::Identity();
    if (const AudioListener* listener = world.Listener()) {
        earPosition = listener->GetTransform().Position();
        earRotation = listener->GetTransform().Rotation();
    }
    // For a unit quaternion the conjugate is the inverse, so this turns world directions into the
    // ear's frame.
    const Quaternion toEar = glm::conjugate(earRotation);
    for (const AudioSource* source : world.Sources()) {
        const AudioVoice* main = source->MainVoice();
        if (!main && source->OneShots().empty())
            continue;
        // In the ear's frame (x right, y up, z forward); OpenAL's default listener looks along
        // -z with +x to the right, so z flips.
        const Vector3 local = toEar * (source->GetTransform().Position() - earPosition) *
                              std::clamp(source->spatialBlend, 0.0f, 1.0f);
        // With an unturned ear, a source 2 to the right and 4 ahead at blend 0.5 scales to (1, 0,
        // 2) and is handed over as (1, 0, -2).
        const float position[3] = {local.x, local.y, -local.z};
        VoiceMix mix{.minDistance = source->minDistance,
                     .maxDistance = source->maxDistance,
                     .linearRolloff = source->rolloffMode == AudioRolloffMode::Linear,
                     .paused = source->IsPaused(),
                     .preset = world.ReverbPresetOf(*source)};
        // Muting only zeroes the gain, so the copy keeps running and comes back at the right place
        // when unmuted.
        const float volume = source->mute ? 0.0f : source->volume;
        if (main) {
            mix.gain = volume * main->volumeScale;
            mix.pitch = source->pitch;
            mix.loop = source->loop;
            SyncVoice(*main, mix, position);
        }
        // One-shots share the source's position, distances, pause and reverb, but play through
        // once with their own pitch, even when the main voice loops.
        mix.loop = false;
        for (const AudioVoice& voice : source->OneShots()) {
            mix.gain = volume * voice.volumeScale;
            mix.pitch = voice.pitch;
            SyncVoice(voice, mix, position);
        }
    }
    // A fading voice carries its own position and settings, so no source is consulted. It leaves
    // the paused flag at its default and so is not held by a pause.
    for (const FadingVoice& fading : world.FadingVoices()) {
        const Vector3 local = toEar * (fading.position - earPosition) * std::clamp(fading.spatialBlend, 0.0f, 1.0f);
        const float position[3] = {local.x, local.y, -local.z};
        SyncVoice(fading.voice,
                  {.gain = fading.volume * fading.Gain(),
                   .pitch = fading.pitch,
                   .loop = fading.loop,
                   .minDistance = fading.minDistance,
                   .maxDistance = fading.maxDistance,
                   .linearRolloff = fading.linearRolloff,
                   .preset = fading.reverbPreset},
                  position);
    }
    for (Slot& slot : slots_)
        if (slot.voiceId && slot.frame != frame_)
            StopSlot(slot);
}

// Frees the slot for another voice but keeps its source and stream buffers. The stop has to come
// first, since OpenAL refuses to detach the buffer of a playing source.
void OpenAlMixer::StopSlot(Slot& slot) {
    alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, 0); // also empties a stream's queue
    slot.voiceId = 0;
    if (slot.stream) {
        slot.stream->Cancel();
        slot.stream.reset();
        ResetStreamQueue(slot);
    }
}

// Resets the bookkeeping only. The OpenAL queue must already be empty, or buffers listed as free
// would still be attached to the source.
void OpenAlMixer::ResetStreamQueue(Slot& slot) {
    for (int i = 0; i < StreamBuffers; ++i)
        slot.free[static_cast<std::size_t>(i)] = slot.buffers[static_cast<std::size_t>(i)];
    slot.freeCount = StreamBuffers;
    slot.queued = 0;
    slot.queueHead = 0;
    slot.primed = false;
}

// Finds or claims a slot for the voice, then sets everything that may change from frame to frame.
// A return before the frame stamp leaves a slot that was already playing to be stopped by Sync's
// sweep.
void OpenAlMixer::SyncVoice(const AudioVoice& voice, const VoiceMix& mix, const float* position) {
    const float pitch = mix.pitch;
    const bool loop = mix.loop;
    const AudioReverbPreset preset = mix.preset;
    if (!voice.clip || voice.clip->FrameCount() == 0)
        return;
    const bool streamed = voice.clip->Streamed();
    Slot* slot = FindSlot(voice.id);
    const bool fresh = slot == nullptr;
    if (fresh) {
        slot = FreeSlot();
        if (!slot) {
            // Warns once in the mixer's life. A voice turned away is tried again on each Sync and
            // joins at its current time when a slot frees up.
            if (!warnedFull_)
                Log::Warning("OpenAL: more than " + std::to_string(MaxVoices) +
                             " sounds at once; the newest are silent until others end");
            warnedFull_ = true;
            return;
        }
        if (streamed) {
            if (!StartStream(*slot, voice, loop))
                return;
        } else {
            const ALuint buffer = BufferFor(voice.clip);
            if (!buffer)
                return;
            alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
        }
        // The slot is claimed only once its buffer or stream is in place, so a failure above
        // leaves it free.
        slot->voiceId = voice.id;
        // Matches no preset, which forces the send to be set below. The source may still send to
        // the reverb of the slot's previous voice.
        slot->sendSlot = -1;
    }
    slot->frame = frame_;
    const ALuint al = slot->source;
    alSourcef(al, AL_GAIN, std::max(0.0f, mix.gain));
    alSourcef(al, AL_PITCH, std::max(pitch, MinimumPitch));
    alSourcefv(al, AL_POSITION, position);
    // Keeps the reference distance above 0 and the maximum no smaller than it, whatever the source
    // says: a minimum of 5 with a maximum of 2 gives 5 and 5.
    const float minDistance = std::max(mix.minDistance, 1e-4f);
    alSourcef(al, AL_REFERENCE_DISTANCE, minDistance);
    alSourcef(al, AL_MAX_DISTANCE, std::max(mix.maxDistance, minDistance));
    alSourcef(al, AL_ROLLOFF_FACTOR, 1.0f);
    if (sourceDistanceModel_)
        alSourcei(al, AL_DISTANCE_MODEL,
                  mix.linearRolloff ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
    // A stream loops by going on with the clip's start; AL_LOOPING would replay its queue.
    alSourcei(al, AL_LOOPING, loop && !streamed ? AL_TRUE : AL_FALSE);
    // The send is touched only when the preset changes, so a steady voice costs no effect calls.
    if (efx_ && slot->sendSlot != static_cast<int>(preset)) {
        alSource3i(al, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(EffectSlotFor(preset)), 0,
                   AL_FILTER_NULL);
        slot->sendSlot = static_cast<int>(preset);
    }
    // Uses the pitch as given, not the clamped one, so a pitch of 0 pauses the copy instead of
    // letting it crawl at the minimum.
    const bool wantPlaying = !mix.paused && pitch > 0.0f;
    if (streamed) {
        slot->stream->SetLooping(loop);
        slot->pitch = std::max(pitch, MinimumPitch);
        slot->voiceTime = voice.time;
        slot->wantPlaying = wantPlaying;
        if (feed_ == StreamFeed::Ahead) {
            // With the Ahead feed the frame count is ignored; blocks are decoded here only when
            // the world has no worker.
            PumpStream(*slot, 0, worker_ == nullptr);
        } else if (slot->primed) {
            // Pauses take effect now, as a decoded voice's do; starts come with the first feed.
            PumpStream(*slot, 0, false);
        }
        alGetError();
        return;
    }
    if (fresh) {
        // A voice first seen part way through its clip starts there. If it is paused, the source
        // keeps this offset in its initial state until the first play.
        alSourcef(al, AL_SEC_OFFSET, static_cast<float>(voice.time));
        if (wantPlaying)
            alSourcePlay(al);
    } else {
        ALint state = AL_STOPPED;
        alGetSourcei(al, AL_SOURCE_STATE, &state);
        // A copy that has run out ahead of the world's clock stays stopped: playing it again
        // would start it over.
        if (wantPlaying && (state == AL_PAUSED || state == AL_INITIAL))
            alSourcePlay(al);
        else if (!wantPlaying && state == AL_PLAYING)
            alSourcePause(al);
    }
    alGetError();
}

// Gives the slot a stream positioned at the voice's time. Nothing is queued or played yet;
// PumpStream does that once blocks are ready. False means no buffers could be made, and the slot
// stays free.
bool OpenAlMixer::StartStream(Slot& slot, const AudioVoice& voice, bool loop) {
    if (!slot.buffers[0]) {
        alGetError();
        alGenBuffers(StreamBuffers, slot.buffers.data());
        if (alGetError() != AL_NO_ERROR) {
            // Back to all zeros, so the next streamed voice in this slot tries to make them again.
            slot.buffers = {};
            return false;
        }
    }
    ResetStreamQueue(slot);
    // The sample position a decoded clip would start at: OpenAL reads AL_SEC_OFFSET as a float
    // of seconds times the rate. The stream starts a frame early for a start inside the clip, so
    // that OpenAL, started at an offset that is not 0, fades the voice in as it does a decoded one.
    const double position = static_cast<double>(static_cast<float>(voice.time)) * voice.clip->Frequency();
    auto startFrame = static_cast<long long>(std::floor(position));
    double offset = position - static_cast<double>(startFrame);
    // At 44100 Hz a start at 0.5 s is frame 22050, so the stream begins at 22049 with an offset of
    // 1. A start at 0 keeps frame 0 and offset 0.
    if (startFrame > 0) {
        --startFrame;
        offset += 1.0;
    }
    slot.startOffset = offset;
    slot.startTime = voice.time;
    slot.stream = std::make_shared<AudioStream>(voice.clip, startFrame, loop);
    if (feed_ == StreamFeed::Ahead && worker_)
        worker_->Add(slot.stream);
    return true;
}

// Replaces the contents of a buffer, which must not be queued on a source at the time. OpenAL
// copies the data, so both the samples and the scratch space can be reused on return.
void OpenAlMixer::UploadBlock(unsigned int buffer, const float* samples, std::size_t frames, int channels,
                              int frequency) {
    const auto count = static_cast<ALsizei>(frames * static_cast<std::size_t>(channels));
    if (float32_) {
        alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32, samples,
                     count * static_cast<ALsizei>(sizeof(float)), frequency);
        return;
    }
    for (ALsizei i = 0; i < count; ++i)
        pcm_[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm_.data(),
                 count * static_cast<ALsizei>(sizeof(std::int16_t)), frequency);
}

// Moves a buffer from the free stack to the end of the ring, filled with the block. The ring
// follows the order of OpenAL's own queue, and PumpStream counts on that when it unqueues.
bool OpenAlMixer::QueueBlock(Slot& slot, const float* samples, std::size_t frames) {
    if (slot.freeCount == 0)
        return false;
    const ALuint buffer = slot.free[static_cast<std::size_t>(--slot.freeCount)];
    UploadBlock(buffer, samples, frames, slot.stream->Channels(), slot.stream->Frequency());
    alSourceQueueBuffers(slot.source, 1, &buffer);
    // The ring wraps: with the head at 6 and 3 queued, the new entry goes to (6 + 3) % 8 = 1.
    slot.queue[static_cast<std::size_t>((slot.queueHead + slot.queued) % StreamBuffers)] = {buffer, frames};
    ++slot.queued;
    return true;
}

std::size_t OpenAlMixer::PumpStream(Slot& slot, std::size_t frames, bool decode) {
    AudioStream& stream = *slot.stream;
    const ALuint al = slot.source;
    ALint processed = 0;
    alGetSourcei(al, AL_BUFFERS_PROCESSED, &processed);
    // OpenAL hands back the oldest buffer first, so moving the head by one keeps the ring in step
    // with its queue.
    for (; processed > 0 && slot.queued > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(al, 1, &buffer);
        slot.free[static_cast<std::size_t>(slot.freeCount++)] = buffer;
        slot.queueHead = (slot.queueHead + 1) % StreamBuffers;
        --slot.queued;
    }
    std::size_t queuedFrames = 0;
    for (int i = 0; i < slot.queued; ++i)
        queuedFrames += slot.queue[static_cast<std::size_t>((slot.queueHead + i) % StreamBuffers)].frames;
    // The offset counts from the start of the buffers still queued, so it is read after the played
    // ones are gone and compared with what remains. Before priming nothing has played.
    ALint played = 0;
    if (slot.primed)
        alGetSourcei(al, AL_SAMPLE_OFFSET, &played);
    // Held at 0 because the subtraction is unsigned. With 3000 frames queued and 1000 played, 2000
    // lie ahead.
    std::size_t ahead =
        queuedFrames > static_cast<std::size_t>(played) ? queuedFrames - static_cast<std::size_t>(played) : 0;
    // Ahead: take whatever the worker has decoded, as long as there are buffers for it.
    // BeforeRender: exactly as much as the render needs, decoding it here.
    const std::size_t wanted = feed_ == StreamFeed::Ahead ? static_cast<std::size_t>(-1) : frames;
    bool took = false;
    // Ends when enough lies ahead, when the buffers run out, or when no block is ready and none
    // may or can be decoded.
    while (ahead < wanted && slot.freeCount > 0) {
        AudioStream::Block block;
        if (!stream.Front(block)) {
            if (!decode || !stream.Fill())
                break;
            continue;
        }
        QueueBlock(slot, block.samples, block.frames);
        // The block is released only after its samples have been uploaded, because it points at
        // them rather than holding a copy.
        stream.Pop();
        took = true;
        ahead += block.frames;
        queuedFrames += block.frames;
    }
    // Taking blocks makes room in the stream, so the worker is woken only when that happened.
    if (took && worker_)
        worker_->Wake();
    // Happens once per voice, with its first blocks: the start offset must be set after something
    // is queued and before the source first plays.
    if (!slot.primed && slot.queued > 0) {
        if (!stream.Error().empty())
            Log::Warning("OpenAL: " + stream.Error() + "; it plays as silence");
        // A voice that waited for its first blocks (the worker opens the file) starts where the
        // world's clock has got to meanwhile.
        double offset = slot.startOffset;
        if (feed_ == StreamFeed::Ahead && slot.voiceTime > slot.startTime)
            offset += (slot.voiceTime - slot.startTime) * stream.Frequency();
        // OpenAL refuses an offset beyond the queue, so a voice that waited too long starts at the
        // last queued frame: with 4096 frames queued, at most 4095.
        offset = std::min(offset, static_cast<double>(queuedFrames) - 1.0);
        if (sampleOffsetInDoubles_)
            SourcedFunction()(al, AL_SAMPLE_OFFSET, offset);
        else
            alSourcef(al, AL_SAMPLE_OFFSET, static_cast<float>(offset));
        slot.primed = true;
    }
    if (slot.primed) {
        ALint state = AL_STOPPED;
        alGetSourcei(al, AL_SOURCE_STATE, &state);
        // A stopped copy whose stream has more to come ran dry (the worker fell behind): it
        // goes on with what is queued now. One that has played its last block stays stopped.
        const bool ranDry = state == AL_STOPPED && !stream.Drained() && slot.queued > 0;
        if (slot.wantPlaying && (state == AL_PAUSED || state == AL_INITIAL || ranDry))
            alSourcePlay(al);
        else if (!slot.wantPlaying && state == AL_PLAYING)
            alSourcePause(al);
    }
    return ahead;
}

// Runs after Sync and before the render. The mix can go no further than the voice with the
// shortest queue allows, so the result is the smallest count found.
int OpenAlMixer::FeedStreams(int frames) {
    MakeCurrent();
    int covered = frames;
    for (Slot& slot : slots_) {
        if (!slot.voiceId || !slot.stream)
            continue;
        // Stream frames read per frame of the mix. A held voice has rate 0 and needs only the
        // margin.
        const double rate =
            slot.wantPlaying ? static_cast<double>(slot.pitch) * slot.stream->Frequency() / frequency_ : 0.0;
        // For 1024 frames at pitch 1.5 from 44100 to 48000 Hz, the rate is 1.378125 and the need
        // is 1412 + 128 = 1540.
        const auto need = static_cast<std::size_t>(std::ceil(frames * rate)) + StreamMargin;
        const std::size_t ahead = PumpStream(slot, need, true);
        // A stream that has ended does not shorten the render, since nothing more will come from
        // it. The rate test also guards the division below.
        if (ahead < need && !slot.stream->Ended() && rate > 0) {
            const double frameCount =
                std::floor(static_cast<double>(ahead > StreamMargin ? ahead - StreamMargin : 0) / rate);
            // Continuing that example, 1000 frames ahead leave 872 after the margin, enough for
            // 632 frames of the mix. The floor of 1 lets the caller always move forward.
            covered = std::min(covered, std::max(1, static_cast<int>(frameCount)));
        }
    }
    alGetError();
    return covered;
}

} // namespace bl
