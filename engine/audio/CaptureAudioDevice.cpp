#include "engine/audio/CaptureAudioDevice.h"

#include "engine/audio/OpenAlMixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

namespace bl {
namespace {

/// Frames rendered per loopback call; longer frames are rendered in several calls.
constexpr int ChunkFrames = 4096;

struct Loopback {
    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT supported = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
};

bool LoadLoopback(Loopback& loopback) {
    // Null names no particular device: the functions are needed before one is open.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return false;
    loopback.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    loopback.supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    loopback.render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    return loopback.open && loopback.supported && loopback.render;
}

Loopback& LoopbackFunctions() {
    static Loopback loopback;
    return loopback;
}

void RenderThrough(void* device, void* buffer, int frames) {
    LoopbackFunctions().render(static_cast<ALCdevice*>(device), buffer, frames);
}

} // namespace

std::unique_ptr<CaptureAudioDevice> CaptureAudioDevice::Open(const Options& options, std::string& error) {
    Loopback& loopback = LoopbackFunctions();
    if (!loopback.render && !LoadLoopback(loopback)) {
        error = "audio capture needs OpenAL Soft's loopback device (ALC_SOFT_loopback), which is missing";
        return nullptr;
    }
    const int frequency = options.frequency > 0 ? options.frequency : 48000;
    ALCdevice* device = loopback.open(nullptr);
    if (!device) {
        error = "cannot open OpenAL Soft's loopback device";
        return nullptr;
    }
    if (!loopback.supported(device, frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        error = "OpenAL Soft cannot render stereo float samples at " + std::to_string(frequency) + " Hz";
        return nullptr;
    }
    // Plain stereo panning and no limiter, so levels in the file follow the sources' volumes.
    // clang-format off
    const ALCint attributes[] = {
        ALC_FREQUENCY, frequency,
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
        ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
        ALC_HRTF_SOFT, ALC_FALSE,
        ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
        ALC_MAX_AUXILIARY_SENDS, 1,
        0};
    // clang-format on
    std::unique_ptr<CaptureAudioDevice> capture(new CaptureAudioDevice());
    capture->device_ = device;
    capture->frequency_ = frequency;
    capture->keepInMemory_ = options.keepInMemory;
    capture->mixer_ = OpenAlMixer::Create(device, attributes, OpenAlMixer::StreamFeed::BeforeRender, error);
    if (!capture->mixer_)
        return nullptr; // the destructor closes the device
    if (!options.path.empty()) {
        SF_INFO info{};
        info.samplerate = frequency;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(options.path.c_str(), SFM_WRITE, &info);
        if (!file) {
            error = "cannot write the audio capture file '" + options.path + "': " + sf_strerror(nullptr);
            return nullptr;
        }
        // Loud mixes clip at full scale instead of wrapping round.
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        capture->file_ = file;
        capture->path_ = options.path;
    }
    capture->chunk_.resize(static_cast<std::size_t>(ChunkFrames) * 2);
    return capture;
}

CaptureAudioDevice::~CaptureAudioDevice() {
    mixer_.reset();
    std::string ignored;
    Finish(ignored);
    if (device_)
        alcCloseDevice(static_cast<ALCdevice*>(device_));
}

bool CaptureAudioDevice::Finish(std::string& error) {
    if (file_) {
        // The close writes the header's final lengths: a failure there leaves a file that
        // claims the wrong length.
        SNDFILE* file = static_cast<SNDFILE*>(std::exchange(file_, nullptr));
        if (const int code = sf_close(file); code != SF_ERR_NO_ERROR && writeError_.empty())
            writeError_ = "cannot write the audio capture file '" + path_ + "': " + sf_error_number(code);
    }
    if (writeError_.empty())
        return true;
    error = writeError_;
    return false;
}

void CaptureAudioDevice::Render(const AudioSystem& world, float deltaTime) {
    mixer_->Sync(world);
    if (deltaTime <= 0)
        return;
    pendingFrames_ += static_cast<double>(deltaTime) * frequency_;
    const double whole = std::floor(pendingFrames_);
    pendingFrames_ -= whole;
    RenderFrames(static_cast<int>(whole));
}

void CaptureAudioDevice::RenderFrames(int frames) {
    while (frames > 0) {
        // Streamed voices get their blocks decoded now, exactly for this render, so that the
        // mix does not depend on how fast anything else ran.
        const int count = mixer_->FeedStreams(frames < ChunkFrames ? frames : ChunkFrames);
        RenderThrough(device_, chunk_.data(), count);
        if (file_) {
            errno = 0;
            if (sf_writef_float(static_cast<SNDFILE*>(file_), chunk_.data(), count) != count) {
                // A full disk or a size limit: the file stops here and Finish reports it. The
                // system's reason reads better than libsndfile's wrapping of it.
                const int code = errno;
                SNDFILE* file = static_cast<SNDFILE*>(std::exchange(file_, nullptr));
                writeError_ = "cannot write the audio capture file '" + path_ +
                              "': " + (code ? std::strerror(code) : sf_strerror(file));
                sf_close(file);
            }
        }
        if (keepInMemory_)
            memory_.insert(memory_.end(), chunk_.begin(),
                           chunk_.begin() + static_cast<std::ptrdiff_t>(count) * 2);
        framesRendered_ += count;
        frames -= count;
    }
}

} // namespace bl
