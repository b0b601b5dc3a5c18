#pragma once
#include "engine/render/RenderAsset.h"

#include <string>

namespace bl {

class World;

/// An image that materials sample: a name and a size in pixels. The pixels themselves belong to
/// the drawing backend.
class Texture final : public RenderAsset {
public:
    Texture(std::string name, int width, int height);

    /// A new texture owned by `world`'s render assets.
    static Texture* Create(World& world, std::string name, int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_ = 0;
    int height_ = 0;
};

} // namespace bl
