#include "engine/audio/OpenAlAudioDevice.h"

#include "engine/audio/OpenAlMixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace bl {

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Open(const std::string& deviceName,
                                                           std::string& error) {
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

void OpenAlAudioDevice::Render(const AudioWorld& world, float) {
    mixer_->Sync(world);
}

} // namespace bl
