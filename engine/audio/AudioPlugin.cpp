#include "engine/audio/AudioPlugin.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDecodeWorker.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioReverbFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace bl {

namespace {

void RegisterTypes() {
    TypeRegistry& registry = TypeRegistry::Get();
    registry.Register<AudioSource>("AudioSource");
    registry.Register<AudioListener>("AudioListener");
    registry.Register<AudioReverbFilter>("AudioReverbFilter");
}

void Install(World& world) {
    world.AddSystem<AudioSystem>();
    // A world that plays in real time has its short clips decoded by its worker right after
    // they load, so that neither the load nor their first play waits for the decoding.
    world.Assets().AddLoaderFunction<AudioClip>(
        [&world](const std::string& name, const std::string& file, std::string& error) {
            std::shared_ptr<const AudioClip> clip = AudioClip::Read(name, file, error);
            if (AudioDecodeWorker* worker = world.System<AudioSystem>().DecodeWorker())
                worker->DecodeAhead(clip);
            return clip;
        });
}

} // namespace

const Plugin& AudioPlugin() {
    static const Plugin plugin{"audio", &RegisterTypes, &Install};
    return plugin;
}

} // namespace bl
