#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bl {

/// Writes RGBA pixels (top row first, `width` x `height`) as an RGB PNG file, leaving out the
/// alpha; false with a reason naming the file in `error`.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

} // namespace bl
