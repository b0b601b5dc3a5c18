#pragma once
#include "engine/physics/BoxCollider.h"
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
    /// Every step asks it of every collider: the box, the common kind, is answered inline.
    bool Matches(const Collider& collider) const {
        if (collider.ShapeVersion() != version)
            return false;
        if (kind != ColliderShape::Box)
            return OtherKindMatches(collider);
        const auto& box = static_cast<const BoxCollider&>(collider);
        return box.center.x == values[0] && box.center.y == values[1] && box.center.z == values[2] &&
               box.size.x == values[3] && box.size.y == values[4] && box.size.z == values[5];
    }
    static ShapeKey Of(const Collider& collider);

private:
    bool OtherKindMatches(const Collider& collider) const;
};

} // namespace bl::physics
