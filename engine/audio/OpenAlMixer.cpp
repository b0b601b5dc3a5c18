/*
 * Mirrors the world's voices onto a fixed set of OpenAL sources. Sync walks the live sources once
 * per call and hands each voice to SyncVoice, which finds the slot already playing that voice id
 * or claims a free one, then updates its settings. Clip buffers and reverb effect slots are made
 * on first use and kept until the mixer is destroyed. Each slot handled is stamped with the
 * current frame number, and Sync ends by freeing the slots without that stamp. OpenAL calls act on
 * the current context, so Create, Sync, PlayingVoices and the destructor select this mixer's own
 * first.
 */
#include "engine/audio/OpenAlMixer.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioWorld.h"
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
    // True only when every function was found, so code that checks efx_ can call them all without
    // testing each pointer.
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
Efx& EfxFunctions() {
    static Efx efx;
    return efx;
}

/// The EFX parameters of each preset, in the order of AudioReverbPreset (Off has none).
const EFXEAXREVERBPROPERTIES& PresetProperties(AudioReverbPreset preset) {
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
    // The enum value is the index, with no range check. EffectSlotFor returns before this for Off.
    return table[static_cast<int>(preset)];
}

// Fills an effect object with a preset. The caller clears the error state first, so the check
// after setting the type tells only whether the EAX reverb is supported.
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
    // Low-frequency gain and decay, the pan vectors, echo, modulation and the reference
    // frequencies have no counterpart here and are dropped.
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

} // namespace

// Builds a context on a device the caller has opened and keeps owning; the device must outlive the
// mixer. Missing extensions do not make it fail: they only switch off reverb, per-source rolloff
// or float buffers.
std::unique_ptr<OpenAlMixer> OpenAlMixer::Create(void* device, const int* attributes, std::string& error) {
    auto* alcDevice = static_cast<ALCdevice*>(device);
    ALCcontext* context = alcCreateContext(alcDevice, attributes);
    if (!context) {
        error = "cannot create an OpenAL context (error " + std::to_string(alcGetError(alcDevice)) + ")";
        return nullptr;
    }
    std::unique_ptr<OpenAlMixer> mixer(new OpenAlMixer());
    mixer->context_ = context;
    // Needed before the al calls below, which would otherwise reach another context or none.
    mixer->MakeCurrent();
    // Load runs only when the device reports EFX, and a single missing function turns reverb off
    // as a whole.
    mixer->efx_ = alcIsExtensionPresent(alcDevice, "ALC_EXT_EFX") && EfxFunctions().Load();
    mixer->sourceDistanceModel_ = alIsExtensionPresent("AL_EXT_source_distance_model");
    mixer->float32_ = alIsExtensionPresent("AL_EXT_FLOAT32");
    // With this enabled each source carries its own distance model, which SyncVoice sets from
    // rolloffMode.
    if (mixer->sourceDistanceModel_)
        alEnable(AL_SOURCE_DISTANCE_MODEL);
    else
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED); // linear sources then fall back to inverse
    for (Slot& slot : mixer->slots_) {
        alGenSources(1, &slot.source);
        // A device may offer fewer sources than there are slots. The mixer then runs with those it
        // got, and source 0 makes FreeSlot pass over the rest.
        if (alGetError() != AL_NO_ERROR) {
            slot.source = 0;
            break;
        }
        // Positions are taken relative to the listener, so OpenAL's listener can stay at its
        // default and Sync does the listener transform itself.
        alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(slot.source, AL_MAX_GAIN, 4.0f); // one-shot volume scales may exceed 1
    }
    // Reading the error also clears it, so later checks see only their own calls.
    alGetError();
    return mixer;
}

// The order matters: OpenAL refuses to delete a buffer attached to a source or an effect slot a
// source still sends to. Sources are therefore detached and deleted first, then buffers, then
// reverb slots with their effects.
OpenAlMixer::~OpenAlMixer() {
    MakeCurrent();
    for (Slot& slot : slots_)
        if (slot.source) {
            alSourceStop(slot.source);
            alSourcei(slot.source, AL_BUFFER, 0);
            if (efx_)
                alSource3i(slot.source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
            alDeleteSources(1, &slot.source);
        }
    for (auto& [clip, buffer] : buffers_)
        alDeleteBuffers(1, &buffer.buffer);
    if (efx_) {
        const Efx& efx = EfxFunctions();
        for (ReverbSlot& reverb : reverbs_)
            if (reverb.made) {
                efx.sloti(reverb.slot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
                efx.deleteSlots(1, &reverb.slot);
                efx.deleteEffects(1, &reverb.effect);
            }
    }
    // A context should not be current while it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
}

void OpenAlMixer::MakeCurrent() const {
    // Capture and speaker devices may live side by side; each call works on its own context.
    if (alcGetCurrentContext() != context_)
        alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
}

// Asks OpenAL rather than the world, so paused voices and copies that have already run out are not
// counted.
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

// Expects a non-zero id, since 0 marks a free slot and would match one.
OpenAlMixer::Slot* OpenAlMixer::FindSlot(std::uint64_t voiceId) {
    for (Slot& slot : slots_)
        if (slot.voiceId == voiceId)
            return &slot;
    return nullptr;
}

OpenAlMixer::Slot* OpenAlMixer::FreeSlot() {
    for (Slot& slot : slots_)
        if (slot.source && !slot.voiceId)
            return &slot;
    return nullptr;
}

// Returns the OpenAL buffer for a clip, uploading it on the first request. A result of 0 means the
// upload failed, and that is remembered too, so the clip stays silent without another try.
unsigned int OpenAlMixer::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto found = buffers_.find(clip.get()); found != buffers_.end())
        return found->second.buffer;
    // First use of a clip: the one upload it gets.
    const int channels = clip->Channels();
    // A frame is one sample per channel: in a six-channel clip, frame 2 covers samples 12 to 17,
    // and the fold below averages them into one.
    const std::size_t frames = clip->FrameCount();
    std::vector<float> samples;
    const float* data = clip->Samples().data();
    int outChannels = channels;
    if (channels > 2) {
        // OpenAL places mono and stereo buffers only; fold wider layouts to mono.
        samples.resize(frames);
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
        std::vector<std::int16_t> pcm(static_cast<std::size_t>(count));
        // Clamping keeps loud samples from overflowing the 16-bit range: 1.5 becomes 32767, while
        // 0.5 gives 16383.5 and rounds to 16384.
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
    buffers_.emplace(clip.get(), Buffer{clip, buffer});
    return buffer;
}

// Gives the effect slot that all sources with this preset share, creating it on first use. Without
// EFX, or for Off, the null slot is returned, which means no reverb.
unsigned int OpenAlMixer::EffectSlotFor(AudioReverbPreset preset) {
    if (!efx_ || preset == AudioReverbPreset::Off)
        return AL_EFFECTSLOT_NULL;
    ReverbSlot& reverb = reverbs_[static_cast<int>(preset)];
    if (!reverb.made) {
        const Efx& efx = EfxFunctions();
        // Set before the attempt, so a failure is remembered: the warning appears once per preset
        // and later calls return the null slot.
        reverb.made = true;
        // Drops older errors, so the check below reflects only the two creation calls.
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
        // Attaching copies the effect's parameters into the slot, so they have to be loaded
        // beforehand.
        efx.sloti(reverb.slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(reverb.effect));
        alGetError();
    }
    return reverb.slot;
}

// Brings OpenAL in line with the world's current state without advancing any play state. Without a
// listener the ear sits at the origin, unrotated.
void OpenAlMixer::Sync(const AudioWorld& world) {
    MakeCurrent();
    // Must change before any voice is handled, or the slots stamped by the last Sync would look
    // current.
    ++frame_;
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
        // Example with the ear at the origin, unrotated: a source at (2, 0, 5) with spatialBlend
        // 0.5 gives local (1, 0, 2.5) and position (1, 0, -2.5). The blend shortens the distance
        // as well, so attenuation weakens with it; at 0 the sound sits on the listener and plays
        // at full volume.
        const float position[3] = {local.x, local.y, -local.z};
        const AudioReverbPreset preset = world.ReverbPresetOf(*source);
        // MainVoice also returns a paused clip, so its slot is kept and paused rather than freed
        // below.
        if (main)
            SyncVoice(*source, *main, source->pitch, source->loop, position, preset);
        for (const AudioVoice& voice : source->OneShots())
            SyncVoice(*source, voice, voice.pitch, false, position, preset);
    }
    // Frees the slots of voices that ended or were stopped. A restarted sound arrives under a new
    // id, so its old copy is cut here after the new one has started.
    for (Slot& slot : slots_)
        if (slot.voiceId && slot.frame != frame_) {
            alSourceStop(slot.source);
            alSourcei(slot.source, AL_BUFFER, 0);
            slot.voiceId = 0;
        }
}

// Brings one voice's OpenAL source up to date, claiming a slot if the voice has none. The settings
// are sent again on each call, so changes to volume, pitch or position take effect at the next
// Sync.
void OpenAlMixer::SyncVoice(const AudioSource& source, const AudioVoice& voice, float pitch, bool loop,
                            const float* position, AudioReverbPreset preset) {
    if (!voice.clip || voice.clip->FrameCount() == 0)
        return;
    Slot* slot = FindSlot(voice.id);
    const bool fresh = slot == nullptr;
    if (fresh) {
        slot = FreeSlot();
        if (!slot) {
            if (!warnedFull_)
                Log::Warning("OpenAL: more than " + std::to_string(MaxVoices) +
                             " sounds at once; the newest are silent until others end");
            warnedFull_ = true;
            return;
        }
        const ALuint buffer = BufferFor(voice.clip);
        // The slot is not claimed yet, so a clip that failed to upload takes none.
        if (!buffer)
            return;
        slot->voiceId = voice.id;
        // Matches no preset, which forces the send to be set below. A reused slot would otherwise
        // keep the reverb of its former voice, even when the new one has Off.
        slot->sendSlot = -1;
        alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
    }
    slot->frame = frame_;
    const ALuint al = slot->source;
    // Mute only zeroes the gain, so the copy keeps running and is in the right place when unmuted.
    alSourcef(al, AL_GAIN, source.mute ? 0.0f : std::max(0.0f, source.volume * voice.volumeScale));
    alSourcef(al, AL_PITCH, std::max(pitch, MinimumPitch));
    alSourcefv(al, AL_POSITION, position);
    // Keeps the reference distance above zero and the maximum no smaller than it: minDistance 5
    // with maxDistance 2 is sent as 5 and 5.
    const float minDistance = std::max(source.minDistance, 1e-4f);
    alSourcef(al, AL_REFERENCE_DISTANCE, minDistance);
    alSourcef(al, AL_MAX_DISTANCE, std::max(source.maxDistance, minDistance));
    alSourcef(al, AL_ROLLOFF_FACTOR, 1.0f);
    if (sourceDistanceModel_)
        alSourcei(al, AL_DISTANCE_MODEL,
                  source.rolloffMode == AudioRolloffMode::Linear ? AL_LINEAR_DISTANCE_CLAMPED
                                                                 : AL_INVERSE_DISTANCE_CLAMPED);
    alSourcei(al, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // The send is touched only when the preset changes, which also spares the slot lookup on other
    // frames.
    if (efx_ && slot->sendSlot != static_cast<int>(preset)) {
        alSource3i(al, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(EffectSlotFor(preset)), 0,
                   AL_FILTER_NULL);
        slot->sendSlot = static_cast<int>(preset);
    }
    // A pitch of 0 or below counts as paused: OpenAL is given MinimumPitch above, and the source
    // is held so that it does not creep forward.
    const bool wantPlaying = !source.IsPaused() && pitch > 0.0f;
    if (fresh) {
        // Starts the copy at the voice's own position, so a sound already 2.5 s in when a new
        // device takes over continues from there. Later calls leave the offset alone, because a
        // jump arrives as a new id.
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
    // Discards errors from the settings above, so that BufferFor does not take one for a failed
    // upload.
    alGetError();
}

} // namespace bl
