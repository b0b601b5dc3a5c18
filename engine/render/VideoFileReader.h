#pragma once
/// Private to the render library: the only place that talks to FFmpeg's libraries.
#include "engine/render/VideoClip.h"

#include <string>

namespace bl::video {

/// Reads the description of the first video stream of `file` and decodes its first frame.
/// False with a reason in `error` when the file cannot be opened, holds no video stream, has
/// no decoder on this machine or yields no frame.
bool ReadVideoFile(const std::string& file, VideoClip::Description& out, std::string& error);

} // namespace bl::video
