#pragma once
#include "engine/render/Mesh.h"

#include <memory>
#include <string>

namespace bl {

class GameObject;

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

/// Makes the engine's primitive objects.
class Primitives {
public:
    /// A new active root object of the active scene named `name` (the type's name when empty),
    /// with a MeshFilter holding the shared primitive mesh, a MeshRenderer showing the default
    /// material, and the matching collider: a mesh collider of the same triangles for a quad or a
    /// plane, a box for a cube, a sphere (radius 0.5) or a capsule (radius 0.5, height 2).
    static GameObject& Create(PrimitiveType type, const std::string& name = {});
    /// A new mesh of the primitive's shape (not shared, not owned by any world).
    static std::unique_ptr<Mesh> BuildMesh(PrimitiveType type);
    static const char* Name(PrimitiveType type);
};

} // namespace bl
