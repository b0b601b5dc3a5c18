/*
 * Writes RGBA pixels to a PNG file through stb_image_write, returning false with a message on
 * failure.
 */
#include "engine/render/gl/PngFile.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace bl {

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    // The cast makes the product size_t, so large sizes don't overflow int; 1280 x 720 needs
    // 3,686,400 bytes.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        error = "no frame was drawn to write to '" + path + "'";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write the screenshot '" + path + "'";
        return false;
    }
    return true;
}

} // namespace bl
