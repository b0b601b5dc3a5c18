#include "engine/render/Texture.h"

#include "engine/core/World.h"
#include "engine/render/RenderAssets.h"

#include <memory>

namespace bl {

Texture::Texture(std::string name, int width, int height) : width_(width), height_(height) {
    SetName(std::move(name));
}

Texture* Texture::Create(World& world, std::string name, int width, int height) {
    return &world.System<RenderAssets>().Add(std::make_unique<Texture>(std::move(name), width, height));
}

} // namespace bl
