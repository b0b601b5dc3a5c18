#include "engine/render/gl/PngFile.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace bl {
namespace {

/// Where the encoder's bytes go, and the first reason a write failed.
struct PngSink {
    std::FILE* file = nullptr;
    int failure = 0;
};

void WriteBytes(void* context, void* data, int size) {
    auto& sink = *static_cast<PngSink*>(context);
    if (sink.failure || size <= 0)
        return;
    errno = 0;
    if (std::fwrite(data, 1, static_cast<std::size_t>(size), sink.file) != static_cast<std::size_t>(size))
        sink.failure = errno ? errno : EIO;
}

} // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        error = "no frame was drawn to write to '" + path + "'";
        return false;
    }
    // The framebuffer's alpha is whatever blending left there (a fade writes its own alpha), not
    // coverage: written out, viewers would show the frame washed over their background. The
    // picture is what the player saw, so it is written as RGB.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t pixel = 0, count = static_cast<std::size_t>(width) * height; pixel < count; ++pixel)
        for (std::size_t channel = 0; channel < 3; ++channel)
            rgb[pixel * 3 + channel] = rgba[pixel * 4 + channel];
    // stb's own file writer ignores failed writes: a full disk would leave a cut-off picture
    // reported as written. Every write and the close are checked here instead.
    PngSink sink;
    sink.file = std::fopen(path.c_str(), "wb");
    if (!sink.file) {
        error = "cannot write the screenshot '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool encoded =
        stbi_write_png_to_func(&WriteBytes, &sink, width, height, 3, rgb.data(), width * 3) != 0;
    errno = 0;
    if (std::fclose(sink.file) != 0 && !sink.failure)
        sink.failure = errno ? errno : EIO;
    if (!encoded || sink.failure) {
        error = "cannot write the screenshot '" + path +
                "': " + (sink.failure ? std::strerror(sink.failure) : "the picture could not be encoded");
        return false;
    }
    return true;
}

} // namespace bl
