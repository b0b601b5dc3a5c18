/*
 * Turns image bytes into RGBA pixels, either at once in Decode or on the first Pixels() call, for
 * which Read and FromEncoded only store the compressed bytes. Both routes pass through ReadSize,
 * which checks the header before memory is spent on pixels. A filled encoded_ marks a decode still
 * pending; once it is empty, pixels_ is the answer, even if it holds nothing. The loaders report
 * failure through a null result and `error`, while the late decode can only log.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderAssets.h"

#include <stb/stb_image.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace bl {

Texture::Texture(std::string name, int width, int height) : width_(width), height_(height) {
    SetName(std::move(name));
}

Texture* Texture::Create(World& world, std::string name, int width, int height) {
    return &world.System<RenderAssets>().Add(std::make_unique<Texture>(std::move(name), width, height));
}

bool Texture::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    // The cast comes first so that the product is computed in std::size_t: 32768 x 32768 x 4 is
    // 4294967296, too much for an int. The sign tests must precede it, since a negative size would
    // convert to a huge number.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    // A compressed image still waiting would otherwise be decoded by the next Pixels() call and
    // overwrite the pixels just set.
    encoded_.clear();
    ++changeVersion_;
    return true;
}

bool Texture::ReadSize(std::span<const std::uint8_t> bytes, const std::string& name, int& width, int& height,
                       std::string& error) {
    int channels = 0;
    // stb_image takes the length as an int, so longer input is refused before the cast could
    // change it. Refusing empty input here is what lets FromEncoded rely on a filled encoded_.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels)) {
        error = name + ": not a PNG or JPEG image";
        return false;
    }
    // Asked before decoding, so that a header claiming a huge image costs nothing.
    if (width <= 0 || height <= 0 || width > Texture::MaxSize || height > Texture::MaxSize) {
        error = name + ": the image is " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels (at most " + std::to_string(Texture::MaxSize) + " a side accepted)";
        return false;
    }
    return true;
}

std::unique_ptr<Texture> Texture::FromEncoded(std::vector<std::uint8_t> bytes, const std::string& name,
                                              std::string& error) {
    int width = 0, height = 0;
    if (!ReadSize(bytes, name, width, height, error))
        return nullptr;
    auto texture = std::make_unique<Texture>(name, width, height);
    texture->encoded_ = std::move(bytes);
    return texture;
}

void Texture::DecodeNow() const {
    // Emptying encoded_ before decoding makes this a single attempt: after a failure, Pixels()
    // finds nothing pending and returns the empty pixels_ without logging again.
    std::vector<std::uint8_t> bytes = std::move(encoded_);
    encoded_.clear();
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for four channels whatever the file stores, so a 2 x 2 grey image still
    // yields 16 bytes; `channels` receives the file's own count.
    stbi_uc* decoded =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    // The header was read when the texture was made; a body that does not match it draws as no
    // texture, said once.
    if (!decoded || width != width_ || height != height_) {
        const char* reason = decoded ? "its size differs from its header's" : stbi_failure_reason();
        Log::Error(Name() + ": the image cannot be decoded (" + (reason ? reason : "unknown fault") +
                   "); it draws as no texture");
        stbi_image_free(decoded);
        return;
    }
    pixels_.assign(decoded, decoded + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(decoded);
}

std::unique_ptr<Texture> Texture::Decode(std::span<const std::uint8_t> bytes, const std::string& name,
                                         std::string& error) {
    int width = 0, height = 0, channels = 0;
    if (!ReadSize(bytes, name, width, height, error))
        return nullptr;
    stbi_uc* decoded =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!decoded) {
        const char* reason = stbi_failure_reason();
        error = name + ": the image cannot be decoded (" + (reason ? reason : "unknown fault") + ")";
        return nullptr;
    }
    std::vector<std::uint8_t> pixels(decoded, decoded + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(decoded);
    auto texture = std::make_unique<Texture>(name, width, height);
    texture->SetPixels(width, height, std::move(pixels));
    return texture;
}

std::shared_ptr<const Texture> Texture::Read(const std::string& name, const std::string& file,
                                             std::string& error) {
    // Opening at the end makes tellg() return the file's size, which is why seekg(0) must come
    // before the read. An empty file gets past this check and is refused by ReadSize.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0) {
        error = name + ": cannot be read";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = name + ": cannot be read";
        return nullptr;
    }
    // Kept compressed until a device uploads it, as a model's images are: a headless run never
    // pays for decoding the pictures it does not draw.
    std::unique_ptr<Texture> texture = FromEncoded(std::move(bytes), name, error);
    return texture;
}

} // namespace bl
