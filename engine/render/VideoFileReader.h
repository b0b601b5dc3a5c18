#pragma once
/// Private to the render library: the only place that talks to FFmpeg's libraries.
#include "engine/render/VideoClip.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace bl::video {

/// Bounds on reading one file, so that no file can hang a scene load or make FFmpeg read far
/// into it.
struct ReadLimits {
    /// = 5 s. Longest the open, the format probe and the stream probe may take together.
    std::chrono::milliseconds openTime{5000};
    /// = 2 s. Longest each packet read after that may take.
    std::chrono::milliseconds readTime{2000};
    /// = 1 MiB. Most bytes read to recognise the container and to find the streams.
    std::int64_t probeBytes = 1 << 20;
};

/// The container formats read (FFmpeg's demuxer names, comma-separated): WebM, the only one the
/// game's clips use.
inline constexpr const char* VideoContainers = "matroska,webm";

/// Reads the description of the first video stream of `file` and decodes its first frame.
/// Only a regular file, opened through FFmpeg's file protocol alone, in one of VideoContainers,
/// within `limits`. False with a reason in `error` when the file is not a regular file, cannot be
/// opened, is in another container, takes too long, holds no video stream, has no decoder on
/// this machine or yields no frame.
bool ReadVideoFile(const std::string& file, VideoClip::Description& out, std::string& error,
                   const ReadLimits& limits = {});

} // namespace bl::video
