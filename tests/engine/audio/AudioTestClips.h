/*
 * Makes sine tones of a chosen length and rate, so audio tests need no sound files and can work
 * out when playback ends.
 */
#pragma once
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace bl::testing {

/// A mono sine clip of `seconds` at `frequency` samples per second.
inline std::shared_ptr<const AudioClip> ToneClip(float seconds, int frequency = 48000, float hertz = 440.0f,
                                                 float amplitude = 0.5f, std::string name = "tone") {
    // Rounded, not cut, so a product just under a whole number does not lose a frame: 0.1 s at
    // 48000 gives 4800.
    const int frames = static_cast<int>(std::lround(seconds * frequency));
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<std::size_t>(i)] =
            amplitude *
            std::sin(2.0f * 3.14159265f * hertz * static_cast<float>(i) / static_cast<float>(frequency));
    return AudioClip::FromSamples(std::move(name), frequency, 1, std::move(samples));
}

} // namespace bl::testing
