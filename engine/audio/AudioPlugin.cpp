#include "engine/audio/AudioPlugin.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDecodeWorker.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioReverbFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/CaptionTrack.h"
#include "engine/core/World.h"

#include <filesystem>

namespace bl {

namespace {

void RegisterTypes() {
    TypeRegistry& registry = TypeRegistry::Get();
    registry.Register<AudioSource>("AudioSource");
    registry.Register<AudioListener>("AudioListener");
    registry.Register<AudioReverbFilter>("AudioReverbFilter");
}

/// Reads `clip`'s caption file when it has one beside it and attaches it; false with the reason
/// when the file is faulty or a line starts after the clip has ended, so the clip is refused
/// with it rather than played without its captions.
bool AttachCaptions(World& world, const std::shared_ptr<const AudioClip>& clip, std::string& error) {
    const std::string name = CaptionTrack::FileNameOf(clip->Path());
    std::string file;
    std::error_code ignored;
    if (!world.Assets().Resolve(name, file, error) || !std::filesystem::is_regular_file(file, ignored)) {
        error.clear();
        return true;
    }
    std::shared_ptr<const CaptionTrack> captions = world.Assets().Load<CaptionTrack>(name, error);
    if (!captions)
        return false;
    for (std::size_t i = 0; i < captions->Captions().size(); ++i)
        if (captions->Captions()[i].start >= clip->Length()) {
            error = "caption file '" + name + "', field 'captions[" + std::to_string(i) +
                    "].start': starts after the end of '" + clip->Path() + "' (" + std::to_string(clip->Length()) +
                    " s)";
            return false;
        }
    // The cache hands out const clips; this one is still the loader's own, shared with nobody.
    std::const_pointer_cast<AudioClip>(clip)->AttachCaptions(std::move(captions));
    return true;
}

void Install(World& world) {
    world.AddSystem<AudioSystem>();
    world.Assets().AddLoaderFunction<CaptionTrack>(&CaptionTrack::Read, {".json"});
    // A world that plays in real time has its short clips decoded by its worker right after
    // they load, so that neither the load nor their first play waits for the decoding.
    world.Assets().AddLoaderFunction<AudioClip>(
        [&world](const std::string& name, const std::string& file, std::string& error) {
            std::shared_ptr<const AudioClip> clip = AudioClip::Read(name, file, error);
            if (!clip || !AttachCaptions(world, clip, error))
                return std::shared_ptr<const AudioClip>();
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
