/*
 * Adds the audio components to the one registry TypeRegistry::Get() returns, each under a string
 * equal to its class name.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioReverbFilter.h"
#include "engine/audio/AudioSource.h"

namespace bl {

void RegisterAudioTypes() {
    TypeRegistry& registry = TypeRegistry::Get();
    registry.Register<AudioSource>("AudioSource");
    registry.Register<AudioListener>("AudioListener");
    registry.Register<AudioReverbFilter>("AudioReverbFilter");
}

} // namespace bl
