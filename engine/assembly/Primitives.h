#pragma once
#include "engine/render/PrimitiveMeshes.h"

#include <memory>
#include <string>

namespace bl {

class World;

class GameObject;

/// Makes the engine's primitive objects: a shape's shared mesh with a renderer and the collider
/// that fits it. It lives above render and physics so that neither has to know the other.
class Primitives {
public:
    /// A new active root object of the active scene named `name` (the type's name when empty),
    /// with a MeshFilter holding the shared primitive mesh, a MeshRenderer showing the default
    /// material, and the matching collider: a mesh collider of the same triangles for a quad or a
    /// plane, a box for a cube, a sphere (radius 0.5) or a capsule (radius 0.5, height 2).
    static GameObject& Create(World& world, PrimitiveType type, const std::string& name = {});
    /// A new mesh of the primitive's shape (not shared, not owned by any world).
    static std::unique_ptr<Mesh> BuildMesh(PrimitiveType type) { return PrimitiveMeshes::Build(type); }
    static const char* Name(PrimitiveType type) { return PrimitiveMeshes::Name(type); }
};

} // namespace bl
