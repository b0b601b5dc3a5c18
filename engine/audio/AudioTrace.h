#pragma once

namespace bl {

class AudioSource;
struct AudioVoice;

/// Writes an "audio" trace event: `action` ("play", "oneShot", "pause", "unpause", "stop", "end")
/// with the source's object path, the voice's clip, the volume heard (source volume × the voice's
/// scale), the pitch, loop and whether it is a one-shot. `voice` may be null (clip then null).
void TraceAudio(const char* action, const AudioSource& source, const AudioVoice* voice);

} // namespace bl
