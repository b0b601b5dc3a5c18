#pragma once

namespace bl {

class AudioSystem;

/// Makes the audio world's state audible (or not). The world owns its device and calls it once
/// per frame; a device only reads the world, it never changes play state.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    /// Short name for messages: "none", "capture", "openal".
    virtual const char* Name() const = 0;
    /// Runs in the audio world's presentation step, before the world advances play state by the
    /// same time: mirror the world's listener, sources and reverb and sound the next `deltaTime`
    /// seconds of game time, starting at each voice's current position.
    virtual void Render(const AudioSystem& world, float deltaTime) = 0;
};

} // namespace bl
