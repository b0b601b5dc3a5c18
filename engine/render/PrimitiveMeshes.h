#pragma once
#include "engine/render/Mesh.h"

#include <memory>

namespace bl {

/// The built-in shapes. All are centred on their object's origin.
enum class PrimitiveType {
    /// 1 × 1 square in the local x–y plane, facing its local −z side.
    Quad,
    /// 1 × 1 × 1 box.
    Cube,
    /// Sphere of radius 0.5.
    Sphere,
    /// Capsule along local y: radius 0.5, height 2 from tip to tip.
    Capsule,
    /// 10 × 10 square in the local x–z plane, facing up.
    Plane,
};

/// Builds the geometry of the built-in shapes. Whole primitive objects (mesh, renderer and
/// collider together) are made by engine/assembly's Primitives, which sits above render and
/// physics.
class PrimitiveMeshes {
public:
    /// A new mesh of the primitive's shape (not shared, not owned by any world), named after it.
    static std::unique_ptr<Mesh> Build(PrimitiveType type);
    /// "Quad", "Cube", "Sphere", "Capsule" or "Plane".
    static const char* Name(PrimitiveType type);
};

} // namespace bl
