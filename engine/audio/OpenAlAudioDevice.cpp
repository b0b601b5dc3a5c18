#include "engine/audio/OpenAlAudioDevice.h"

#include "engine/audio/OpenAlMixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdlib>
#include <dlfcn.h>

namespace bl {
namespace {

// ALSA's error handler type (alsa/error.h, whose development package the build does not need).
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

/// Where no output device opens, ALSA and OpenAL Soft each print their own raw lines before the
/// one warning the audio world gives; the warning says it all. Done once, before the first
/// device opens. ALSA is the library OpenAL Soft loads itself, found by its soname (the same
/// copy); a user's own ALSOFT_LOGLEVEL still wins.
void QuietenOutputLibraries() {
    static const bool done = [] {
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL))
            if (auto setHandler =
                    reinterpret_cast<int (*)(AlsaErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler")))
                setHandler(&IgnoreAlsaError);
        return true;
    }();
    (void)done;
}

} // namespace

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Open(const std::string& deviceName,
                                                           std::string& error) {
    QuietenOutputLibraries();
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device) {
        error = deviceName.empty() ? "no audio output device opens"
                                   : "the audio output device '" + deviceName + "' does not open";
        return nullptr;
    }
    std::unique_ptr<OpenAlAudioDevice> output(new OpenAlAudioDevice());
    output->device_ = device;
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 1, 0};
    output->mixer_ = OpenAlMixer::Create(device, attributes, OpenAlMixer::StreamFeed::Ahead, error);
    if (!output->mixer_)
        return nullptr; // the destructor closes the device
    return output;
}

OpenAlAudioDevice::~OpenAlAudioDevice() {
    mixer_.reset();
    if (device_)
        alcCloseDevice(static_cast<ALCdevice*>(device_));
}

void OpenAlAudioDevice::Render(const AudioSystem& world, float) {
    mixer_->Sync(world);
}

} // namespace bl
