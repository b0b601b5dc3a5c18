#pragma once
#include "engine/render/RenderAsset.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace bl {

class World;

/// An image that materials sample: a name, a size in pixels and, for an image read from a file,
/// its pixels (RGBA, 8 bits a channel, top row first). Whether the values are colours (sRGB) or
/// data (normals, roughness) is up to the material slot that samples it; the drawing backend
/// makes the mipmaps.
class Texture final : public RenderAsset {
public:
    Texture(std::string name, int width, int height);

    /// A new texture owned by `world`'s render assets.
    static Texture* Create(World& world, std::string name, int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    /// Width x height x 4 bytes, or empty for a texture whose pixels live in the backend. A
    /// texture made by FromEncoded decodes its image here, on the first call (a device's upload);
    /// an image that does not decode logs one error naming the texture and reads as empty.
    const std::vector<std::uint8_t>& Pixels() const {
        if (!encoded_.empty())
            DecodeNow();
        return pixels_;
    }
    /// Whether the pixels are in memory (not still a compressed image waiting for Pixels()).
    bool Decoded() const { return encoded_.empty(); }
    /// Bytes the texture holds: its pixels, or the compressed image until it is decoded.
    std::size_t HeldBytes() const { return pixels_.size() + encoded_.size(); }
    /// Replaces the size and the pixels; false (nothing changed) unless there are width x height
    /// x 4 bytes of them.
    bool SetPixels(int width, int height, std::vector<std::uint8_t> rgba);
    /// Starts at 1 and grows on every SetPixels, so that a backend uploads the pixels again.
    std::uint64_t ChangeVersion() const { return changeVersion_; }

    /// = 8192. Widest and highest image read from a file.
    static constexpr int MaxSize = 8192;
    /// Decodes a PNG or JPEG file's bytes (stb_image) into a texture named `name`; null with the
    /// reason in `error`, naming `name`, when the bytes are no such image or it is too large.
    static std::unique_ptr<Texture> Decode(std::span<const std::uint8_t> bytes, const std::string& name,
                                           std::string& error);
    /// The size in the header of the PNG or JPEG `bytes`, without decoding them; false with the
    /// reason in `error`, naming `name`, when they are no such image or it is too large.
    static bool ReadSize(std::span<const std::uint8_t> bytes, const std::string& name, int& width,
                         int& height, std::string& error);
    /// A texture named `name` that keeps the PNG or JPEG `bytes` and decodes them when its pixels
    /// are first asked for: a headless run, which uploads nothing, never pays for the decoding.
    /// Only the image's header is read now (its size, within MaxSize); null with the reason in
    /// `error`, naming `name`, when the bytes are no such image or it is too large.
    static std::unique_ptr<Texture> FromEncoded(std::vector<std::uint8_t> bytes, const std::string& name,
                                                std::string& error);
    /// Reads a PNG or JPEG file, its header now and its pixels at the first upload (as
    /// FromEncoded): the loader of textures in a world's asset cache
    /// (World::Assets().Load<Texture>("textures/plaster.png")).
    static std::shared_ptr<const Texture> Read(const std::string& name, const std::string& file,
                                               std::string& error);

private:
    /// Decodes encoded_ into pixels_ and lets it go.
    void DecodeNow() const;

    int width_ = 0;
    int height_ = 0;
    // Decoded on first use from a const texture (a device's upload), hence mutable; the world's
    // thread only, as every render asset.
    mutable std::vector<std::uint8_t> pixels_;
    mutable std::vector<std::uint8_t> encoded_;
    std::uint64_t changeVersion_ = 1;
};

} // namespace bl
