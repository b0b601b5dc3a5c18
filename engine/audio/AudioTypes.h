#pragma once

namespace bl {

/// Registers the audio component types (AudioSource, AudioListener, AudioReverbFilter).
void RegisterAudioTypes();

} // namespace bl
