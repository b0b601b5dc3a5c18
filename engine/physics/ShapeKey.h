#pragma once
#include "engine/physics/Collider.h"

#include <array>
#include <cstdint>

namespace bl::physics {

/// The values a collider's Bullet shape was built from; a difference means a rebuild.
struct ShapeKey {
    ColliderShape kind = ColliderShape::Box;
    /// Centre, then the kind's dimensions (box size; sphere radius; capsule radius, height, axis).
    std::array<float, 8> values{};
    std::uint32_t version = 0;
    std::size_t vertexCount = 0, indexCount = 0;
    const void* vertexData = nullptr;
    bool operator==(const ShapeKey&) const = default;

    /// Whether the collider (of this key's kind) still has the values the key was taken from.
    bool Matches(const Collider& collider) const;
    static ShapeKey Of(const Collider& collider);
};

} // namespace bl::physics
