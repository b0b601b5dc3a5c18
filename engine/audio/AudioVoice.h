#pragma once
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>

namespace bl {

/// One sound a source is playing: its main clip or one of its one-shots. Devices mirror voices
/// by `id`, which is new each time a sound starts or jumps, so a device restarts its copy then.
struct AudioVoice {
    std::shared_ptr<const AudioClip> clip;
    /// Playback position in the clip, seconds of clip time (advances by pitch × game time).
    double time = 0;
    /// = 1. Factor on the source's volume (a one-shot's volume scale).
    float volumeScale = 1.0f;
    /// = 1. A one-shot's pitch, taken from its source when it starts; the main voice follows the
    /// source's current pitch instead.
    float pitch = 1.0f;
    /// Unique within the run; 0 for none.
    std::uint64_t id = 0;
    bool oneShot = false;
};

} // namespace bl
